#!/bin/sh
# Writes the stored axis line digests again from the current build (review
# them before committing): run from the repository with the test build in
# build/test.
set -e
cd "$(dirname "$0")/../../.."
MIRVEX_WRITE_GOLDEN=1 build/test/tests/render_tests --gtest_filter='ScaleAxesTest.AxisLinesOfEveryEdgeRuleAsStored'
