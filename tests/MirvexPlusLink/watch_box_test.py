"""The data-file watch under an open box, with another program calling: the
program runs with the watch on (ReReadFileUpdateFlg=1) and its 2-second
timer; a watched table rewritten so that it cannot be read opens its warning
box; a link call is answered while that box is open; a second such rewrite
opens no second box while the first stands, and is read once the first has
closed. Boxes are the program's real GTK boxes, seen by xdotool and xprop.

Environment: MIRVEX_LINK_LIBRARY (the library), MIRVEX_PROGRAM (the program),
MIRVEX_TEST_DATA (tests/data)."""
import ctypes
import os
import shutil
import subprocess
import tempfile
import time
import unittest

from link_program_test import TOOL_ENV, BoxAnswerer
from link_support import load_library

LIBRARY = os.environ.get('MIRVEX_LINK_LIBRARY', '')
PROGRAM = os.environ.get('MIRVEX_PROGRAM', '')
DATA = os.environ.get('MIRVEX_TEST_DATA', '')
WATCH_PERIOD = 2.0


class WatchUnderABox(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix='mirvex-watch-box-')
        runtime = os.path.join(self.work, 'run')
        os.mkdir(runtime, 0o700)
        os.environ['XDG_RUNTIME_DIR'] = runtime
        config = os.path.join(self.work, 'config')
        os.makedirs(os.path.join(config, 'MirvexPlus'))
        with open(os.path.join(config, 'MirvexPlus', 'MirvexPlus.ini'), 'w', encoding='utf-8') as f:
            f.write('[System]\nReReadFileUpdateFlg=1\n')
        self.table = os.path.join(self.work, 'table.csv')
        shutil.copy(os.path.join(DATA, 'csv', 'ft1_header.csv'), self.table)
        self.stamp = time.time()
        env = {k: v for k, v in os.environ.items() if k != 'LD_PRELOAD'}
        env.update({'XDG_CONFIG_HOME': config, 'LANG': 'C.UTF-8', 'LC_ALL': 'C.UTF-8',
                    'ASAN_OPTIONS': 'detect_leaks=0'})
        self.program = subprocess.Popen([PROGRAM, self.table], env=env, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        self.windows = BoxAnswerer(self.program.pid)  # its window queries only
        socket_path = os.path.join(runtime, 'MirvexPlus', 'link.%d.sock' % self.program.pid)
        self.assertTrue(self.wait_for(lambda: os.path.exists(socket_path), 60), 'no link socket')
        self.lib = load_library(LIBRARY)

    def tearDown(self):
        self.program.kill()
        self.program.wait()
        shutil.rmtree(self.work, ignore_errors=True)

    @staticmethod
    def wait_for(condition, seconds):
        end = time.monotonic() + seconds
        while not condition():
            if time.monotonic() > end:
                return False
            time.sleep(0.1)
        return True

    def boxes(self):
        return sorted(w for w in self.windows.visible() if BoxAnswerer.is_box(w))

    def count(self):
        n = ctypes.c_int(-1)
        return self.lib.GetNumberOfData2(ctypes.byref(n)), n.value

    def rewrite_unreadable(self):
        """The table emptied ("no data row could be read"), with a newer
        time than any before (the watch compares whole seconds)."""
        with open(self.table, 'w', encoding='utf-8'):
            pass
        self.stamp += 10
        os.utime(self.table, (self.stamp, self.stamp))

    def answer(self, box):
        subprocess.run(['xdotool', 'windowfocus', '--sync', box, 'key', 'Return'], capture_output=True,
                       env=TOOL_ENV)
        return self.wait_for(lambda: box not in self.boxes(), 10)

    def test_the_watch_waits_for_the_box_a_link_call_was_answered_in(self):
        self.assertEqual(self.count(), (1, 1))
        # The watch's first tick only notes the file's time: a rewrite it
        # noted is made again until one is re-read.
        deadline = time.monotonic() + 30
        while not self.boxes() and time.monotonic() < deadline:
            self.rewrite_unreadable()
            self.wait_for(lambda: len(self.boxes()) == 1, WATCH_PERIOD * 2)
        self.assertEqual(len(self.boxes()), 1, 'the failed re-read showed no box')
        first = self.boxes()[0]
        # Answered inside the box's loop.
        ok, _ = self.count()
        self.assertEqual(ok, 1)
        self.rewrite_unreadable()
        # Two and a half periods of the watch: no re-read, no second box.
        time.sleep(WATCH_PERIOD * 2.5)
        self.assertEqual(self.boxes(), [first])
        self.assertTrue(self.answer(first))
        # Once the box has closed the watch runs again and reads the rewrite.
        self.assertTrue(self.wait_for(lambda: len(self.boxes()) == 1, 30), 'the watch did not resume')
        self.assertTrue(self.answer(self.boxes()[0]))
        self.assertEqual(self.program.poll(), None)


if __name__ == '__main__':
    unittest.main()
