#!/usr/bin/env python3
"""The README's layer table against the code: each folder's row names exactly
the folders whose headers its sources include and whose libraries its CMake
link lines name, and each of them stands above it in the table."""
import os
import re
import sys
import unittest

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
# The libraries of the folders, as the link lines name them.
LIBRARIES = {'mirvex_platform': 'platform', 'mirvex_offscreen': 'platform', 'mirvex_resources': 'resources',
             'mirvex_link_protocol': 'MirvexPlusLink', 'MirvexPlusLink': 'MirvexPlusLink', 'mirvex_util': 'util',
             'mirvex_cad': 'cad', 'mirvex_render': 'render', 'mirvex_import': 'import', 'mirvex_files': 'files',
             'mirvex_core': 'core', 'mirvex_settings_grid': 'settings_grid', 'mirvex_app': 'app'}


def table_rows():
    """(folder, the folders its row names) in the table's order."""
    with open(os.path.join(ROOT, 'README.md'), encoding='utf-8') as readme:
        text = readme.read()
    start = re.search(r'^\| folder \| contents \| [^|]+ \|$', text, re.M).start()
    rows = []
    for line in text[start:].split('\n\n')[0].splitlines()[2:]:
        cells = [c.strip() for c in line.strip().strip('|').split('|')]
        uses = set() if cells[2] == '—' else {re.sub(r'\s*\(.*\)', '', u).strip() for u in cells[2].split(',')}
        rows.append((cells[0].strip('`/'), uses))
    return rows


def used_folders(folder, folders):
    """The other folders whose headers the folder's sources include or whose
    libraries its link lines name."""
    used = set()
    include = re.compile(r'^\s*#\s*include\s+"([^"/]+)/[^"]+"', re.M)
    link = re.compile(r'(?:mirvex_subsystem|target_link_libraries)\(([^)]*)\)', re.S)
    for path, _, files in os.walk(os.path.join(ROOT, folder)):
        for name in files:
            with open(os.path.join(path, name), encoding='utf-8', errors='replace') as source:
                text = source.read()
            if name.endswith(('.h', '.cpp', '.in')):
                used |= {f for f in include.findall(text) if f in folders}
            elif name == 'CMakeLists.txt':
                used |= {LIBRARIES[w] for call in link.findall(text) for w in call.split() if w in LIBRARIES}
    used.discard(folder)
    return used


class LayerTable(unittest.TestCase):
    def test_each_row_names_what_its_folder_uses(self):
        rows = table_rows()
        folders = [f for f, _ in rows]
        for position, (folder, uses) in enumerate(rows):
            with self.subTest(folder=folder):
                self.assertEqual(uses, used_folders(folder, set(LIBRARIES.values())))
                self.assertTrue(uses <= set(folders[:position]), f'{sorted(uses - set(folders[:position]))}')
        self.assertEqual(sorted(folders), sorted(set(LIBRARIES.values())))


if __name__ == '__main__':
    sys.exit(unittest.main())
