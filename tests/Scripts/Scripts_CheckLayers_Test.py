#!/usr/bin/env python3
"""scripts/check-layers on small trees: each fault it must find, and a clean tree it must pass."""
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'scripts', 'check-layers')

DOC = """# Architecture

## Layers of the runner

| Layer | Areas | What lives there |
|---|---|---|
| 1 low | `Low` | the bottom |
| 2 mid | `Mid`, `Side` | the middle |
| 3 top | `Top` | the program |

## Next section
"""


class CheckLayers(unittest.TestCase):
    def run_on(self, files):
        with tempfile.TemporaryDirectory() as root:
            os.makedirs(os.path.join(root, 'docs'))
            with open(os.path.join(root, 'docs', 'architecture.md'), 'w') as f:
                f.write(DOC)
            for area in ('Low', 'Mid', 'Side', 'Top'):
                os.makedirs(os.path.join(root, 'src', area), exist_ok=True)
                open(os.path.join(root, 'src', area, f'{area}_Main.h'), 'w').close()
            for path, text in files.items():
                os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
                with open(os.path.join(root, path), 'w') as f:
                    f.write(text)
            done = subprocess.run([sys.executable, SCRIPT, '--root', root], capture_output=True, text=True)
            return done.returncode, done.stdout

    def test_includes_down_the_table_pass(self):
        rc, out = self.run_on({'src/Top/Top_Main.cpp': '#include "Mid/Mid_Main.h"\n#include "Low/Low_Main.h"\n',
                               'src/Mid/Mid_Main.cpp': '#include "Side/Side_Main.h"\n#include "Low/Low_Main.h"\n',
                               'game/Play/Play_Main.cpp': '#include "Top/Top_Main.h"\n'})
        self.assertEqual((rc, out), (0, ''))

    def test_faults_are_found_with_file_and_line(self):
        cases = [
            ('a climb', {'src/Low/Low_Main.cpp': '// why\n#include "Mid/Mid_Main.h"\n'},
             'src/Low/Low_Main.cpp:2: Mid/Mid_Main.h: Low (layer 1) includes Mid (layer 2), above it'),
            ('a cycle inside a layer',
             {'src/Mid/Mid_Main.cpp': '#include "Side/Side_Main.h"\n', 'src/Side/Side_Main.cpp': '\n#include "Mid/Mid_Main.h"\n'},
             'src/Side/Side_Main.cpp:2: Mid/Mid_Main.h: src/Side -> src/Mid is part of a cycle'),
            ('the runner including the game', {'game/Play/Play_Main.h': '', 'src/Top/Top_Main.cpp': '#include "Play/Play_Main.h"\n'},
             'src/Top/Top_Main.cpp:1: Play/Play_Main.h: the runner includes game/'),
            ('a cycle between folders of the game',
             {'game/Play/Play_Main.h': '#include "Menu/Menu_Main.h"\n', 'game/Menu/Menu_Main.h': '#include "Play/Play_Main.h"\n'},
             'game/Menu/Menu_Main.h:1: Play/Play_Main.h: game/Menu -> game/Play is part of a cycle'),
            ('an area in no layer', {'src/New/New_Main.h': ''}, 'src/New is in no layer'),
        ]
        for name, files, fault in cases:
            with self.subTest(name):
                rc, out = self.run_on(files)
                self.assertEqual(rc, 1, out)
                self.assertIn(fault, out)

    def test_the_cycle_fault_names_both_directions(self):
        rc, out = self.run_on({'src/Mid/Mid_Main.cpp': '#include "Side/Side_Main.h"\n',
                               'src/Side/Side_Main.cpp': '#include "Mid/Mid_Main.h"\n'})
        self.assertEqual(rc, 1)
        self.assertIn('src/Mid/Mid_Main.cpp:1: Side/Side_Main.h: src/Mid -> src/Side is part of a cycle of src/Mid, src/Side', out)
        self.assertIn('src/Side/Side_Main.cpp:1: Mid/Mid_Main.h: src/Side -> src/Mid', out)


if __name__ == '__main__':
    unittest.main()
