"""Files on the command line of the program itself, on its own virtual
display (xvfb-run), as a shell under LANG=C starts it: file names are bytes,
whatever the locale. MIRVEX_CAPTURE_PNG makes the program write its first
frame that shows data and close, so a written picture (read with PIL) means
the file was opened and drawn.

Environment: MIRVEX_PROGRAM (the program)."""
import os
import shutil
import subprocess
import tempfile
import unittest

from PIL import Image

PROGRAM = os.environ.get('MIRVEX_PROGRAM', '')
POINTS = b'0 0 0\n1 0 1\n0 1 1\n1 1 2\n'


class CommandLineFiles(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix='mirvex-command-line-').encode()

    def tearDown(self):
        shutil.rmtree(self.work, ignore_errors=True)

    def run_program(self, path, locale):
        picture = os.path.join(self.work, b'first-frame.png')
        env = {k: v for k, v in os.environ.items() if k not in ('LD_PRELOAD', 'DISPLAY', 'LANGUAGE')}
        env.update({'XDG_CONFIG_HOME': os.path.join(self.work, b'config').decode(),
                    'ASAN_OPTIONS': 'detect_leaks=0', 'LANG': locale, 'LC_ALL': locale,
                    'MIRVEX_CAPTURE_PNG': picture.decode()})
        # The display's key in the test's own folder (as the key-file test).
        run = subprocess.run([b'xvfb-run', b'-a', b'-f', os.path.join(self.work, b'Xauthority'), b'-s',
                              b'-screen 0 1280x1024x24', PROGRAM.encode(), path],
                             env=env, capture_output=True, timeout=300)
        return run, picture

    def test_files_open_under_every_locale(self):
        cases = [
            ('C', 'données 点群.xyz'.encode('utf-8'), POINTS),
            ('C', b'caf\xe9.xyz', POINTS),              # Latin-1 bytes: no UTF-8 at all
            ('C.UTF-8', 'données 点群.xyz'.encode('utf-8'), POINTS),
            ('C', b'points.txt', POINTS),               # an extension start-up does not know
        ]
        for locale, name, content in cases:
            with self.subTest(locale=locale, name=name):
                path = os.path.join(self.work, name)
                with open(path, 'wb') as f:
                    f.write(content)
                run, picture = self.run_program(path, locale)
                self.assertEqual(run.returncode, 0, run.stderr.decode(errors='replace')[-2000:])
                with Image.open(picture) as image:
                    colours = image.convert('RGB').getcolors(maxcolors=1 << 20)
                    self.assertGreater(len(colours), 20)  # a graph, not a blank window
                os.remove(picture)


if __name__ == '__main__':
    unittest.main()
