#pragma once
// Small surface tables: the x, y, z rows of a 2 x 2 grid, as a bare CSV file.

namespace mirvex::test {

// The unit square at the origin, z from 0 to 2.
constexpr const char* kSquare = "0,0,0\n1,0,1\n0,1,1\n1,1,2\n";
// A square of side 10 from (10, 10), z from 5 to 7.
constexpr const char* kFarSquare = "10,10,5\n20,10,6\n10,20,6\n20,20,7\n";

}  // namespace mirvex::test
