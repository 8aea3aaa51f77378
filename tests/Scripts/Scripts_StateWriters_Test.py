#!/usr/bin/env python3
"""scripts/state-writers on copies of the tree with one planted fault each: an
outside write (plain, through a pointer, `&` passed to a function), a test's
write, the owner's writable spelling outside its area, a missing row of the
reset table, a file's writable global outside its records (an object planted
among the runner's); the unchanged copy passes.

Every area is on records, so a write from outside does not compile; the
search for writes still guards any area not yet on records (a new folder of
src/ starts off the list). The checks run with the device layer treated as
not yet moved (--not-moved), so that writes planted on its records (text the
compiler would refuse; the search reads text) show that the search still
finds each kind of write.

  Scripts_StateWriters_Test.py BUILD_DIR   (the runner's objects are read there)
"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, '..', '..'))
SCRIPT = os.path.join(ROOT, 'scripts', 'state-writers')
BUILD = None
MATH = os.path.join('src', 'Function', 'Function_Math.cpp')
RESETS = os.path.join('src', 'Run', 'Run_Reset.cpp')


class StateWriters(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.root = cls.tmp.name
        for top in ('src', 'game', 'tests', 'fuzz', 'bench', 'tools'):
            shutil.copytree(os.path.join(ROOT, top), os.path.join(cls.root, top),
                            ignore=shutil.ignore_patterns('build*', 'generated'))

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def run_with(self, path, change):
        """Runs the check with path changed by change(text); the file is put back."""
        full = os.path.join(self.root, path)
        with open(full, encoding='utf-8') as f:
            before = f.read()
        try:
            if change:
                with open(full, 'w', encoding='utf-8') as f:
                    f.write(change(before))
            done = subprocess.run([sys.executable, SCRIPT, BUILD, '--root', self.root, '--not-moved', 'Graphics_API'], capture_output=True, text=True)
            return done.returncode, done.stdout + done.stderr
        finally:
            with open(full, 'w', encoding='utf-8') as f:
                f.write(before)

    def test_the_unchanged_tree_passes(self):
        rc, out = self.run_with(MATH, None)
        self.assertEqual(rc, 0, out)

    def test_planted_writes_are_refused_with_file_and_line(self):
        def plant(line):
            # At the end of the file, a function of its own: the planted line's number is known.
            return lambda text: text + '\nvoid Planted() {\n  ' + line + '\n}\n'
        with open(os.path.join(ROOT, MATH), encoding='utf-8') as f:
            planted_line = f.read().count('\n') + 3
        cases = [
            ('a plain write', MATH, 'Graphics_DeviceKept = {};', "Function writes Graphics_API's Graphics_DeviceKept (written)"),
            ('a compound write', MATH, 'Graphics_BaseStageKept += 2;',
             "Function writes Graphics_API's Graphics_BaseStageKept (written)"),
            ('an increment', MATH, '++Graphics_RecordingKept;', "Function writes Graphics_API's Graphics_RecordingKept (written)"),
            ('an address passed to a function', MATH, 'Fill(&Graphics_ShaderLightsKept, 1);',
             "Function writes Graphics_API's Graphics_ShaderLightsKept (its address taken)"),
            ('a reference bound', MATH, 'auto& s = Graphics_StatesKept;',
             "Function writes Graphics_API's Graphics_StatesKept (bound to a reference)"),
            ('the writable record asked for outside its area', MATH, 'Session_Run.Mut<"Session">().newRoom = 3;',
             "writes Session's state with Mut<\"Session\">"),
        ]
        for name, path, planted, fault in cases:
            with self.subTest(name):
                rc, out = self.run_with(path, plant(planted))
                self.assertEqual(rc, 1, out)
                self.assertIn(f'{path}:{planted_line}: ' if 'Mut<' not in planted else path, out)
                self.assertIn(fault, out)

    def test_a_test_writing_an_areas_state_is_refused(self):
        path = os.path.join('tests', 'IO', 'LoadSave_Test.cpp')
        rc, out = self.run_with(path, lambda text: text + '\nvoid Planted() { Graphics_DeviceKept = {}; }\n')
        self.assertEqual(rc, 1, out)
        self.assertIn("a test writes Graphics_API's Graphics_DeviceKept (written)", out)

    def test_a_missing_reset_row_is_refused(self):
        def drop(text):
            lines = text.split('\n')
            kept = [l for l in lines if not l.lstrip().startswith('{"Sound",')]
            self.assertEqual(len(kept), len(lines) - 1, 'one row for Sound')
            return '\n'.join(kept)
        rc, out = self.run_with(RESETS, drop)
        self.assertEqual(rc, 1, out)
        self.assertIn('no row for Sound, which defines', out)

    def test_a_row_saying_nothing_to_reset_for_an_area_with_state_is_refused(self):
        def empty(text):
            start = text.index('{"Sound",')
            end = text.index('}', start)
            return text[:start] + '{"Sound", nullptr, "nothing to reset"' + text[end:]
        rc, out = self.run_with(RESETS, empty)
        self.assertEqual(rc, 1, out)
        self.assertIn("Sound's row says nothing to reset, but it defines", out)

    def test_file_state_outside_the_files_records_is_refused(self):
        # The check reads objects: a planted file joins the runner's objects in
        # a build folder of its own, compiled without optimisation, where a
        # writable pointer to constant text keeps its storage (the sanitizer
        # build found two such in the device layer).
        planted = os.path.join('src', 'Sound', 'Sound_Planted.cpp')
        source = (
            'namespace {\n'
            'const char* kText = "planted";\n'
            'const char* const kFixed = "fixed";\n'
            'int count = 0;\n'
            'struct State { int n = 0; };\n'
            'State s;\n'
            '}  // namespace\n'
            'int Sound_Planted() { s.n++; return ++count + kText[0] + kFixed[0]; }\n')
        with tempfile.TemporaryDirectory(dir=BUILD) as build:
            objects = os.path.join('CMakeFiles', 'vx_runner.dir', 'src')
            try:
                shutil.copytree(os.path.join(BUILD, objects), os.path.join(build, objects), copy_function=os.link)
            except OSError:
                shutil.rmtree(os.path.join(build, objects), ignore_errors=True)
                shutil.copytree(os.path.join(BUILD, objects), os.path.join(build, objects))
            full = os.path.join(self.root, planted)
            with open(full, 'w', encoding='utf-8') as f:
                f.write(source)
            try:
                subprocess.run([os.environ.get('CXX', 'c++'), '-O0', '-c', full, '-o',
                                os.path.join(build, objects, 'Sound', 'Sound_Planted.cpp.o')], check=True)
                done = subprocess.run([sys.executable, SCRIPT, build, '--root', self.root],
                                      capture_output=True, text=True)
            finally:
                os.remove(full)
        out = done.stdout + done.stderr
        self.assertEqual(done.returncode, 1, out)
        for name in ('kText', 'count'):
            self.assertIn(f"{planted}: {name} is file state outside the file's records", out)
        for name in ('kFixed', 's'):
            self.assertNotIn(f"{planted}: {name} is file state", out)
        self.assertIn('state-writers: 2 faults', out)


if __name__ == '__main__':
    BUILD = os.path.abspath(sys.argv.pop(1))
    unittest.main()
