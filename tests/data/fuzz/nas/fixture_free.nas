$ Nastran file written by meshio v5.0.0
BEGIN BULK
GRID,1,,0.E+0,0.E+0,0.E+0
GRID,2,,1.5E+0,0.E+0,2.5E-1
GRID,3,,3.E+0,0.E+0,5.E-1
GRID,4,,0.E+0,-2.E+0,0.E+0
GRID,5,,1.5E+0,-2.E+0,7.5E-1
GRID,6,,3.E+0,-2.E+0,1.E+0
CQUAD4  1               1       2       5       4       
CTRIA3  2               2       3       6       
CTRIA3  3               2       6       5       
ENDDATA
