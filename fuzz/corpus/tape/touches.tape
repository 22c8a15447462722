seed 42
0 down d
3 down ctrl+a
3 up alt+z
5 down key:65535
5 up char:0
# fin
9 down space
10 up ctrl+space
