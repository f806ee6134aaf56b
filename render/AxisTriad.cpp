/*
 * Compiles three coloured axis lines with cone heads into one display list and places it in the
 * window with a text label beyond each head. BuildList works in triad units, where a line is 0.2
 * long, and Draw scales the result by Size and the DPI factor. BuildList must run before Draw, and
 * again when Size, the factor or an axis direction changes. The list turns through the OpenGL
 * matrix, while label positions are turned by hand so that the rotation moves the text without
 * tilting it.
 */
#include "AxisTriad.h"

#include <GL/gl.h>

#include <cmath>

#include "MeshPrimitives.h"
#include "util/MatrixRoutines.h"

namespace {

// Right-handed rotation about the unit vector (x, y, z) by `angle`.
void AxisRotation(double m[16], double x, double y, double z, double angle) {
  // The matrix is stored by columns: for a quarter turn about y, c is 0 and s is 1, so m[8]
  // becomes 1 and +z lands on +x.
  const double c = std::cos(angle), s = std::sin(angle), t = 1.0 - c;
  Matrix4SetIdentity(m);
  m[0] = t * x * x + c;
  m[1] = t * x * y + s * z;
  m[2] = t * x * z - s * y;
  m[4] = t * x * y - s * z;
  m[5] = t * y * y + c;
  m[6] = t * y * z + s * x;
  m[8] = t * x * z + s * y;
  m[9] = t * y * z - s * x;
  m[10] = t * z * z + c;
}

}  // namespace

void AxisTriad::DeleteLists(bool labels) {
  if (List > 0) glDeleteLists(static_cast<GLuint>(List), 1);
  List = -1;
  if (labels)
    for (TextLabelTexture& label : Labels) label.DeleteGlObjects();
}

void AxisTriad::BuildList(const RenderContext& context, const TextRasterContext& text, const GraphDrawState& state,
                          bool relabel) {
  DeleteLists(relabel);
  const double d = context.DpiFactor;
  // Labels are finished before glNewList, because OpenGL does not allow one list to be opened
  // inside another.
  if (relabel)
    for (TextLabelTexture& label : Labels) {
      label.RenderText(d, text);
      label.BuildList();
    }
  // 0.242 is the line's 0.2 plus the cone's 0.042. The other part is divided by the size because
  // Draw multiplies by it: at factor 1 and Size 200, V is 0.24375 and is drawn at 0.4875, which is
  // 0.484 plus an unchanged gap of 0.0035.
  const double V = 0.0035 * d / (Size * 0.01) + 0.242;
  const GLuint list = glGenLists(1);
  if (list == 0) return;
  List = static_cast<int>(list);
  glNewList(list, GL_COMPILE);
  glLineWidth(static_cast<GLfloat>(d));
  const double* colours[3] = {ColorX, ColorY, ColorZ};
  for (int axis = 0; axis < 3; ++axis) {
    const bool reversed = state.Axes && state.Axes[axis].ReverseFlg;
    const double s = reversed ? -1.0 : 1.0;
    double end[3] = {0.0, 0.0, 0.0};
    end[axis] = 0.2 * s;
    glColor3d(colours[axis][0], colours[axis][1], colours[axis][2]);
    glBegin(GL_LINE_STRIP);
    glVertex3d(0.0, 0.0, 0.0);
    glVertex3dv(end);
    glEnd();
    // The head turned from +z into the line's direction, then moved to its end.
    MeshVertices cone, normals;
    MeshTriangles triangles, normalIndices;
    BuildConeMesh(cone, triangles, normals, normalIndices, 0.012, 0.042);
    double m[16], r[16];
    Matrix4SetIdentity(m);
    Matrix4Translate(m, end[0], end[1], end[2]);
    // A turn about y by 90 degrees takes +z to +x and by 270 to -x; about x it is the other way
    // round, 270 giving +y and 90 giving -y.
    if (axis == 0)
      AxisRotation(r, 0, 1, 0, reversed ? 3 * M_PI / 2 : M_PI / 2);
    else if (axis == 1)
      AxisRotation(r, 1, 0, 0, reversed ? M_PI / 2 : 3 * M_PI / 2);
    else if (reversed)
      AxisRotation(r, 1, 0, 0, M_PI);
    else
      Matrix4SetIdentity(r);
    Matrix4Multiply(m, r);
    TransformPoints(cone, m);
    glBegin(GL_TRIANGLES);
    for (int32_t index : triangles) glVertex3dv(&cone[static_cast<size_t>(index) * 3]);
    glEnd();
    for (int k = 0; k < 3; ++k) LabelAnchors[axis][k] = 0.0;
    LabelAnchors[axis][axis] = V * s;
  }
  glEndList();
}

void AxisTriad::Draw(const RenderContext& context, const GraphDrawState& state, int windowWidth, int windowHeight) {
  if (List == -1 || !DrawFlg || !state.View) return;
  const ViewTransform& view = *state.View;
  const double d = context.DpiFactor;
  const double k = Size * 0.01 * d;
  // In front of the graph, whose depth grows with the factor as its width does.
  const double z = (view.Scale / 100.0 * 2.0 + Size / 100.0 * 2.5 + 0.5) * d;
  double x, y, zTriad = z;
  if (PositionType == 1) {
    const double origin[3] = {0.0, 0.0, 0.0};
    double g[3];
    if (!state.Axes || !state.Mapping().Map(origin, g)) return;
    double m[16], step[16];
    // Repeats the graph's camera chain on the CPU, so the triad sits exactly where the mapped data
    // origin is drawn.
    Matrix4SetIdentity(m);
    Matrix4Multiply(m, view.ViewMatrix);
    Matrix4SetIdentity(step);
    step[0] = step[5] = step[10] = d;
    Matrix4Multiply(m, step);
    Matrix4Multiply(m, view.RotationMatrix);
    Matrix4Translate(m, view.Translation[0], view.Translation[1], view.Translation[2]);
    x = m[0] * g[0] + m[4] * g[1] + m[8] * g[2] + m[12];
    y = m[1] * g[0] + m[5] * g[1] + m[9] * g[2] + m[13];
    zTriad = m[2] * g[0] + m[6] * g[1] + m[10] * g[2] + m[14];
  } else {
    // One pixel is 0.005 units and the window centre is 0. At factor 1, a width of 800 with the
    // default -150 gives -0.5 * 650 * 0.005 = -1.625, which is 75 pixels in from the left edge at
    // -2.0.
    x = -0.5 * (windowWidth + DrawPosition[0]) * 0.005 * d;
    y = -0.5 * (windowHeight + DrawPosition[1]) * 0.005 * d;
  }
  glPushMatrix();
  glTranslated(x, y, zTriad);
  glScaled(k, k, k);
  glMultMatrixd(view.RotationMatrix);
  glCallList(static_cast<GLuint>(List));
  glPopMatrix();
  // Labels start from the depth in front of the graph even when the triad sits at the data origin,
  // and each goes 0.001 nearer so that overlapping labels do not share a depth.
  double labelZ = z;
  for (int i = 0; i < 3; ++i) {
    const double* R = view.RotationMatrix;
    const double a[3] = {k * LabelAnchors[i][0], k * LabelAnchors[i][1], k * LabelAnchors[i][2]};
    const double px = R[0] * a[0] + R[4] * a[1] + R[8] * a[2] + R[12];
    const double py = R[1] * a[0] + R[5] * a[1] + R[9] * a[2] + R[13];
    TextLabelTexture& label = Labels[i];
    label.SetDirection(px, py);
    labelZ += 0.001;
    label.Anchor[0] = px + x;
    label.Anchor[1] = py + y;
    label.Anchor[2] = labelZ;
    label.DrawBeside(0.005, d);
  }
}
