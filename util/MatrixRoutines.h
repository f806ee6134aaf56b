#pragma once
// 3-D vectors (three doubles) and 4x4 matrices (16 doubles, column-major:
// row r, column c at index 4c + r; translation in 12..14). "M := M*B" means B
// acts first on a column vector. Everything works in place on caller storage.

// Divides the vector by its length unless that is 0; returns the length.
double NormalizeVector(double v[3]);
// Parameters s, t of the closest points a0 + s(a1 - a0) and b0 + t(b1 - b0);
// false (s = t = 0) when there is no finite solution (parallel lines).
bool ClosestPointsOfLines(const double a0[3], const double a1[3], const double b0[3], const double b1[3], double& s,
                          double& t);
bool IsFiniteValue(double value);

void Matrix4SetIdentity(double m[16]);
void Matrix4Multiply(double m[16], const double b[16]);
void Matrix4Translate(double m[16], double x, double y, double z);
void Matrix4RotateToVector(double m[16], const double a[3], const double b[3]);
void Matrix4RotateZ(double m[16], double angle);
void Matrix4SetRotationZ(double m[16], double angle);
// The rotation that turns the direction of a into that of b. Opposite
// directions give a half turn about an axis perpendicular to a; a zero vector
// gives the identity.
void RotationBetweenVectors(double r[16], const double a[3], const double b[3]);
void Matrix4Copy(double d[16], const double s[16]);
void Matrix4Assign(double d[16], const double s[16]);
// M := inverse of M; a singular matrix becomes the identity.
void Matrix4Invert(double m[16]);
