$ Nastran file written by meshio v5.0.0
BEGIN BULK
GRID    1                     0.      0.      0.
GRID    2                    1.5      0.    0.25
GRID    3                     3.      0.     0.5
GRID    4                     0.     -2.      0.
GRID    5                    1.5     -2.    0.75
GRID    6                     3.     -2.      1.
CQUAD4  1               1       2       5       4       
CTRIA3  2               2       3       6       
CTRIA3  3               2       6       5       
ENDDATA
