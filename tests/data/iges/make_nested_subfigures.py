#!/usr/bin/python3
"""Writes an IGES file of eight members (lines or points at x = 0 .. 7) in a
subfigure (308) placed LEVELS deep by FANOUT instances (408) a level, TOP of
them at the top; each level's instances move along x by a step ten times
the last one's.

    make_nested_subfigures.py OUT LEVELS FANOUT TOP [lines|points]
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_hand_fixtures import line, write  # noqa: E402


def main():
    out, levels, fanout, top = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
    points = len(sys.argv) > 5 and sys.argv[5] == "points"
    entities = []
    for k in range(8):
        if points:
            entities.append(dict(type=116, params=[float(k), 0.0, 0.0, 0], status="00010000"))
        else:
            entities.append(line((float(k), 0.0, 0.0), (float(k), 1.0, 0.5), status="00010000"))
    members = list(range(8))
    for level in range(levels):
        definition = len(entities)
        entities.append(dict(type=308, params=[0, "4HPART", len(members)] + [2 * m + 1 for m in members],
                             status="00000200"))
        members = []
        for i in range(fanout if level + 1 < levels else top):
            members.append(len(entities))
            entities.append(dict(type=408, params=[2 * definition + 1, 10.0 ** (level + 1) * i, 0.0, 0.0, 1.0],
                                 status="00010000" if level + 1 < levels else "00000000"))
    write(out, entities)


if __name__ == "__main__":
    main()
