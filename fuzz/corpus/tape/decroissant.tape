1 down d
0 up d
