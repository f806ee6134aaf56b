"""Pictures the running program writes for another program through the link
library, on the suite's display (under openbox in the window-manager pass):
requests sent as soon as the program's socket is there wait until its first
window is settled, a file storing another window size sizes the window as an
Open does, and a size the screen cannot hold gives the picture of the view
as it is. Each picture is checked whole with PIL, its size against the
graph view's X window as xwininfo tells it.

Environment: MIRVEX_LINK_LIBRARY (the library), MIRVEX_PROGRAM (the program),
MIRVEX_PROBE (the probe, which writes a document storing a window size),
MIRVEX_TEST_DATA (tests/data)."""
import ctypes
import os
import re
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import time
import unittest

from PIL import Image

from link_support import load_library

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'support'))
from whole_picture import whole_picture_faults  # noqa: E402

LIBRARY = os.environ.get('MIRVEX_LINK_LIBRARY', '')
PROGRAM = os.environ.get('MIRVEX_PROGRAM', '')
PROBE = os.environ.get('MIRVEX_PROBE', '')
DATA = os.environ.get('MIRVEX_TEST_DATA', '')
TOOL_ENV = {k: v for k, v in os.environ.items() if k != 'LD_PRELOAD'}


def setUpModule():
    global lib, work, program
    work = tempfile.mkdtemp(prefix='mirvex-link-picture-')
    runtime = os.path.join(work, 'run')
    os.mkdir(runtime, 0o700)
    os.environ['XDG_RUNTIME_DIR'] = runtime
    env = {k: v for k, v in os.environ.items() if k != 'LD_PRELOAD'}
    env.update({'XDG_CONFIG_HOME': os.path.join(work, 'config'), 'LANG': 'C.UTF-8', 'LC_ALL': 'C.UTF-8',
                'ASAN_OPTIONS': 'detect_leaks=0'})
    program = subprocess.Popen([PROGRAM], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    socket_path = os.path.join(runtime, 'MirvexPlus', 'link.%d.sock' % program.pid)
    lib = load_library(LIBRARY)
    # As a caller that starts the program: the first request goes as soon
    # as the socket is there.
    for _ in range(1200):
        if os.path.exists(socket_path):
            break
        time.sleep(0.05)
    else:
        raise RuntimeError('the program did not open its link socket')


def tearDownModule():
    program.kill()
    program.wait()
    shutil.rmtree(work, ignore_errors=True)


def view_sizes():
    """The sizes of the X windows inside the program's frames: the graph
    view draws into one of its own."""
    sizes = set()
    # The program's windows, once the search finds them (a search under load
    # may come back empty).
    deadline = time.monotonic() + 30
    while True:
        ids = subprocess.run(['xdotool', 'search', '--pid', str(program.pid)], capture_output=True, text=True,
                             env=TOOL_ENV).stdout.split()
        if ids or time.monotonic() > deadline:
            break
        time.sleep(0.1)
    for window in ids:
        tree = subprocess.run(['xwininfo', '-tree', '-id', window], capture_output=True, text=True,
                              env=TOOL_ENV).stdout
        for line in tree.splitlines()[1:]:
            m = re.search(r'\)\s+(\d+)x(\d+)\+-?\d+\+-?\d+', line)
            if m:
                sizes.add((int(m.group(1)), int(m.group(2))))
    return sizes


def settings_text(name, size):
    path = os.path.join(work, name)
    with open(path, 'w', newline='') as f:
        f.write('#DrawSetting\r\n[Window]\r\nWindowSize=%s\r\n' % size)
    return path.encode()


class Pictures(unittest.TestCase):
    def picture(self, name):
        path = os.path.join(work, name)
        self.assertEqual(lib.WriteImage2(path.encode()), 1)
        image = Image.open(path)
        self.addCleanup(image.close)
        self.assertEqual(whole_picture_faults(image), [], name)
        self.assertIn(image.size, view_sizes(), name)
        return image

    def test_a_requests_at_start_wait_for_the_settled_window(self):
        self.assertEqual(lib.ReadData2(os.path.join(DATA, 'csv', 'ft2_grid.csv').encode()), 1)
        first = self.picture('first.png')
        # Later the view is still that size: the first picture was taken at
        # the settled size, not at a size the window had on its way.
        time.sleep(2)
        self.assertEqual(self.picture('later.png').size, first.size)

    def test_b_a_stored_window_size_sizes_the_window(self):
        document = os.path.join(work, 'stored.mirvex')
        run = subprocess.run([PROBE, '--save', document, os.path.join(DATA, 'csv', 'ft2_grid.csv')],
                             capture_output=True, text=True)
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        with open(document, encoding='utf-8', newline='') as f:
            self.assertIn('\r\nWindowSize=800 600\r\n', f.read())
        self.assertEqual(lib.ReadData2(document.encode()), 1)
        self.assertEqual(self.picture('document.png').size, (800, 600))
        self.assertEqual(lib.ReadDrawSetting2(settings_text('draw.txt', '700 500')), 1)
        self.assertEqual(self.picture('draw.png').size, (700, 500))
        # One data set's settings with the graph's the binary file holds.
        binary = os.path.join(work, 'data.MirvexSetting')
        run = subprocess.run([PROBE, '--settings', settings_text('data.txt', '640 480').decode(), '--save', binary,
                              os.path.join(DATA, 'csv', 'ft2_grid.csv')], capture_output=True, text=True)
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        self.assertEqual(lib.ReadDataSetting2(0, binary.encode()), 1)
        self.assertEqual(self.picture('data.png').size, (640, 480))

    def test_c_a_size_the_screen_cannot_hold_gives_the_view_as_it_is(self):
        self.assertEqual(lib.ReadDrawSetting2(settings_text('tall.txt', '900 1100')), 1)
        image = self.picture('tall.png')
        self.assertEqual(image.size[0], 900)
        self.assertLess(image.size[1], 1024)


class UnansweredWindow(unittest.TestCase):
    """A program whose window manager never maps its window: a picture
    request waits for the settle limit and its reply says why no picture
    was taken."""

    def test_a_picture_request_fails_with_the_limits_message(self):
        own = tempfile.mkdtemp(prefix='mirvex-link-unanswered-')
        self.addCleanup(shutil.rmtree, own, True)
        runtime = os.path.join(own, 'run')
        os.mkdir(runtime, 0o700)
        env = {k: v for k, v in os.environ.items() if k not in ('LD_PRELOAD', 'DISPLAY')}
        env.update({'XDG_RUNTIME_DIR': runtime, 'XDG_CONFIG_HOME': os.path.join(own, 'config'),
                    'LANG': 'C.UTF-8', 'LC_ALL': 'C.UTF-8', 'ASAN_OPTIONS': 'detect_leaks=0'})
        unanswering = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'support',
                                   'unanswering_window_manager.py')
        log = open(os.path.join(own, 'console.txt'), 'w+')
        self.addCleanup(log.close)
        run = subprocess.Popen(['xvfb-run', '-a', '-f', os.path.join(own, 'Xauthority'), '-s',
                                '-screen 0 1280x1024x24', '/usr/bin/python3', unanswering,
                                '--never-map', '--', PROGRAM], env=env, stdout=log, stderr=subprocess.STDOUT,
                               start_new_session=True)
        self.addCleanup(lambda: (os.killpg(run.pid, 9), run.wait()))
        folder = os.path.join(runtime, 'MirvexPlus')
        for _ in range(1200):
            sockets = [n for n in os.listdir(folder) if n.endswith('.sock')] if os.path.isdir(folder) else []
            if sockets:
                break
            time.sleep(0.05)
        else:
            self.fail('the program did not open its link socket')
        path = os.path.join(work, 'unanswered.png')
        with socket.socket(socket.AF_UNIX, socket.SOCK_SEQPACKET) as s:
            s.connect(os.path.join(folder, sockets[0]))
            s.settimeout(120)
            s.send(struct.pack('<IiI', 0x4B4C584D, 100, 264) + struct.pack('<Ii256s', 0, 0, path.encode()))
            reply = s.recv(4096)
        self.assertEqual(len(reply), 12 + 384)
        self.assertEqual(reply[12], 0)
        text = reply[13:13 + 256].split(b'\0', 1)[0].decode()
        self.assertEqual(text, 'The window did not settle within 20 seconds (the window manager has not mapped '
                               'the window): no picture was taken.')
        self.assertFalse(os.path.exists(path))
        log.seek(0)
        self.assertIn('MirvexPlus: ' + text, log.read())


class LongLoad(unittest.TestCase):
    """A program started on a point cloud whose load outlasts the settle
    limit (shortened for the test): a request sent as soon as the socket is
    there waits for the load, however long it runs, and is answered."""

    LIMIT = 2

    def test_a_request_waits_for_a_load_longer_than_the_limit(self):
        own = tempfile.mkdtemp(prefix='mirvex-link-long-')
        self.addCleanup(shutil.rmtree, own, True)
        runtime = os.path.join(own, 'run')
        os.mkdir(runtime, 0o700)
        cloud = os.path.join(own, 'cloud.xyz')
        # Five million points: their read alone takes seconds.
        with open(cloud, 'w') as f:
            for y in range(5000):
                f.write(''.join('%d %d %d\n' % (x, y, (x + y) % 11) for x in range(1000)))
        env = {k: v for k, v in os.environ.items() if k != 'LD_PRELOAD'}
        env.update({'XDG_RUNTIME_DIR': runtime, 'XDG_CONFIG_HOME': os.path.join(own, 'config'),
                    'LANG': 'C.UTF-8', 'LC_ALL': 'C.UTF-8', 'ASAN_OPTIONS': 'detect_leaks=0',
                    'MIRVEX_SETTLE_LIMIT_SECONDS': str(self.LIMIT)})
        log = open(os.path.join(own, 'console.txt'), 'w+')
        self.addCleanup(log.close)
        run = subprocess.Popen([PROGRAM, cloud], env=env, stdout=log, stderr=subprocess.STDOUT)
        self.addCleanup(lambda: (run.kill(), run.wait()))
        socket_path = os.path.join(runtime, 'MirvexPlus', 'link.%d.sock' % run.pid)
        for _ in range(1200):
            if os.path.exists(socket_path):
                break
            time.sleep(0.05)
        else:
            self.fail('the program did not open its link socket')
        # The library reaches the programs of the caller's runtime folder.
        before = os.environ['XDG_RUNTIME_DIR']
        os.environ['XDG_RUNTIME_DIR'] = runtime
        self.addCleanup(os.environ.__setitem__, 'XDG_RUNTIME_DIR', before)
        start = time.monotonic()
        n = ctypes.c_int(-5)
        ok = lib.GetNumberOfData2(ctypes.byref(n))
        waited = time.monotonic() - start
        self.assertEqual((ok, n.value), (1, 1))
        # The load did outlast the limit.
        self.assertGreater(waited, 2 * self.LIMIT)
        log.seek(0)
        self.assertNotIn('did not settle', log.read())


if __name__ == '__main__':
    unittest.main()
