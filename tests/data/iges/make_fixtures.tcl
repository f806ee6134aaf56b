# Shapes written by Open CASCADE's IGES writer in faces mode without
# parameter-space curves, with the harness's own area and box of each in
# expected.txt ("name area xmin ymin zmin xmax ymax zmax").
pload MODELING DATAEXCHANGE

param write.iges.brep.mode 0
param write.surfacecurve.mode 0

box box 10 20 30
psphere sphere 5
pcylinder cylinder 3 8
pcone cone 4 1 6
ptorus torus 6 2
box holed_block 20 20 5
pcylinder hole 4 10
ttranslate hole 10 10 -2
bcut holed_block holed_block hole
psphere nurbs_sphere 4
nurbsconvert nurbs_sphere nurbs_sphere
pcylinder turned_cylinder 2 5
trotate turned_cylinder 0 0 0 1 1 0 40
ttranslate turned_cylinder 5 -3 2

set out [open expected.txt w]
foreach name {box sphere cylinder cone torus holed_block nurbs_sphere turned_cylinder} {
  brepiges $name $name.igs
  set props [sprops $name 1e-9]
  regexp {Mass :\s+(\S+)} $props all area
  set b [string trim [bounding -optimal -noTriangulation $name]]
  puts $out "$name $area $b"
}
close $out
exit
