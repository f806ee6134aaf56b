# Shapes written by Open CASCADE's IGES writer in faces mode without
# parameter-space curves, with the harness's own area and box of each in
# expected.txt ("name area xmin ymin zmin xmax ymax zmax").
# For the picture tests, inside -0.45 .. 0.45 of the x-y plane: a cubic
# B-spline curve (bspline_curve.igs) and a plane trimmed by a circle
# (trimmed_face.igs), with picture_expected.txt: "curve x y" points of the
# curve as Open CASCADE evaluates it, "face x y" points inside the face and
# "none x y" points on neither.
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

bsplinecurve bspline 3 2 0 4 1 4  -0.4 -0.35 0 1  -0.2 0.05 0 1  0.15 -0.45 0 1  0.4 -0.1 0 1
mkedge bspline_edge bspline
brepiges bspline_edge bspline_curve.igs
circle rim 0 0.2 0 0.15
mkedge rim_edge rim
wire rim_wire rim_edge
mkplane trimmed_face rim_wire
brepiges trimmed_face trimmed_face.igs
set out [open picture_expected.txt w]
foreach u {0.1 0.25 0.4 0.5 0.6 0.75 0.9} {
  cvalue bspline $u x y z
  puts $out "curve [dval x] [dval y]"
}
foreach p {{0 0.2} {0.1 0.2} {-0.1 0.25} {0 0.1}} {
  puts $out "face [lindex $p 0] [lindex $p 1]"
}
foreach p {{0 0.4} {0.2 0.2} {-0.3 0.3} {0.3 0.3} {0 -0.4}} {
  puts $out "none [lindex $p 0] [lindex $p 1]"
}
close $out
exit

# A box as B-rep topology (write.iges.brep.mode 1): a manifold solid (186)
# of a shell (514) of six faces (510) with loops (508), an edge list (504)
# and a vertex list (502), on NURBS surfaces (128) and curves (126) after
# nurbsconvert. igesread's box of it: 0 0 0 10 20 30.
param write.iges.brep.mode 1
box brep_box 10 20 30
nurbsconvert brep_box brep_box
brepiges brep_box brep_box.igs
