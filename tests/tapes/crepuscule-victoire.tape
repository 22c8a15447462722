# The dusk level (levels/niveau-crepuscule.json) won with its four gems:
# run right all the way; jump onto the three ledges of the stairway and onto
# the walkway, then drop down the far steps to the meadow and the finish.
seed 1
0 down right
86 down space
88 up space
116 down space
118 up space
145 down space
147 up space
173 down space
175 up space
