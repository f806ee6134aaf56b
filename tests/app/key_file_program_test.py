"""Key files run by the program itself on its own virtual display, as another
program or a shortcut would start it: `xvfb-run MirvexPlus job.ini`. The
written picture is read with PIL.

Environment: MIRVEX_PROGRAM (the program), MIRVEX_TEST_DATA (tests/data)."""
import configparser
import os
import shutil
import subprocess
import tempfile
import unittest

from PIL import Image

PROGRAM = os.environ.get('MIRVEX_PROGRAM', '')
DATA = os.environ.get('MIRVEX_TEST_DATA', '')


class KeyFileRun(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix='mirvex-key-file-')
        self.config = os.path.join(self.work, 'config')
        self.table = os.path.join(DATA, 'csv', 'ft1_header.csv')

    def tearDown(self):
        shutil.rmtree(self.work, ignore_errors=True)

    def run_key_file(self, text, name='job.ini', encoding='utf-8'):
        path = os.path.join(self.work, name)
        with open(path, 'wb') as f:
            f.write(text.encode(encoding))
        env = {k: v for k, v in os.environ.items() if k not in ('LD_PRELOAD', 'DISPLAY')}
        env.update({'XDG_CONFIG_HOME': self.config, 'ASAN_OPTIONS': 'detect_leaks=0',
                    'LANG': 'C.UTF-8', 'LC_ALL': 'C.UTF-8'})
        return subprocess.run(['xvfb-run', '-a', '-s', '-screen 0 1280x1024x24', PROGRAM, path],
                              env=env, capture_output=True, text=True, timeout=300)

    def test_picture_written_and_status_zero(self):
        # A CP932 key file naming a picture with a blank and Japanese
        # characters; the blank around nothing: keys as written.
        out = os.path.join(self.work, '出力 画像.png')
        run = self.run_key_file('\r\n[CommandLine]\r\nGraphFileName=%s\r\nOutputImageFileName=%s\r\n'
                                'ApplicationCloseFlg=1\r\n' % (self.table, out), encoding='cp932')
        self.assertEqual(run.returncode, 0, run.stderr)
        with Image.open(out) as picture:
            self.assertEqual(picture.format, 'PNG')
            self.assertGreater(picture.width, 100)
            colours = picture.convert('RGB').getcolors(maxcolors=1 << 20)
            # The graph is drawn: far more than a background colour.
            self.assertGreater(len(colours), 20)
        # Unattended: no box was needed, nothing on standard error about it.
        self.assertNotIn('key file', run.stderr)
        # The program ended through the ordinary close: the document wrote
        # the system settings.
        ini = configparser.ConfigParser(interpolation=None)
        ini.optionxform = str
        self.assertTrue(ini.read(os.path.join(self.config, 'MirvexPlus', 'MirvexPlus.ini'), encoding='utf-8'))
        self.assertEqual(ini['System']['RunMultiAppFlg'], '1')
        self.assertIn('KeySettingRotateDelta', ini['DrawData'])

    def test_failing_step_exits_non_zero_with_its_reason(self):
        missing = os.path.join(self.work, 'missing.csv')
        out = os.path.join(self.work, 'never.png')
        run = self.run_key_file('[CommandLine]\nGraphFileName=%s\nOutputImageFileName=%s\nApplicationCloseFlg=01\n'
                                % (missing, out))
        self.assertEqual(run.returncode, 1, run.stderr)
        self.assertIn('key file', run.stderr)
        self.assertIn('missing.csv', run.stderr)
        self.assertFalse(os.path.exists(out))

    def test_fifos_named_by_the_key_file_are_refused(self):
        # FIFOs no one writes: opening one to read would wait for ever.
        out = os.path.join(self.work, 'never.png')
        for key, name in [('GraphFileName', 'pipe.csv'), ('SettingFileName', 'pipe.txt'),
                          ('BackGroundImageFileName', 'pipe.png')]:
            with self.subTest(key):
                fifo = os.path.join(self.work, name)
                os.mkfifo(fifo)
                graph = '' if key == 'GraphFileName' else 'GraphFileName=%s\n' % self.table
                run = self.run_key_file('[CommandLine]\n%s%s=%s\nOutputImageFileName=%s\nApplicationCloseFlg=1\n'
                                        % (graph, key, fifo, out))
                self.assertEqual(run.returncode, 1, run.stderr)
                self.assertIn(name, run.stderr)
                self.assertFalse(os.path.exists(out))

    def test_a_key_line_too_long_to_read_fails_the_key_file(self):
        out = os.path.join(self.work, 'never.png')
        run = self.run_key_file('[CommandLine]\nGraphFileName=%s\nOutputImageFileName=%s\nApplicationCloseFlg=1\n'
                                'BackGroundImageFileName=%s\n' % (self.table, out, 'b' * 70000))
        self.assertEqual(run.returncode, 1, run.stderr)
        self.assertIn('line 5', run.stderr)
        self.assertFalse(os.path.exists(out))

    def test_unwritable_picture_exits_non_zero(self):
        out = os.path.join(self.work, 'no such folder', 'picture.png')
        run = self.run_key_file('[CommandLine]\nGraphFileName=%s\nOutputImageFileName=%s\nApplicationCloseFlg=1\n'
                                % (self.table, out), name='job')
        self.assertEqual(run.returncode, 1, run.stderr)
        self.assertIn('Save Error', run.stderr)
        self.assertIn('picture.png', run.stderr)


if __name__ == '__main__':
    unittest.main()
