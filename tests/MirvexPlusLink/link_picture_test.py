"""Pictures the running program writes for another program through the link
library, on the suite's display (under openbox in the window-manager pass):
requests sent as soon as the program's socket is there wait until its first
window is settled, a file storing another window size sizes the window as an
Open does, and a size the screen cannot hold gives the picture of the view
as it is. Each picture is checked whole with PIL, its size against the
graph view's X window as xwininfo tells it. Programs of single tests: one
whose window is never mapped, one whose load outlasts the settle limit, one
whose frame is minimised under openbox, and one whose window manager
answers sizes late.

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


class OwnProgram:
    """A program started by one test alone, in folders of its own: the
    library reaches it alone while the test runs. With `own_display` it
    runs on a display of its own (xvfb-run), under `command`'s own window
    manager; `env` then names that display for xdotool."""

    def __init__(self, test, name, command, own_display=False, settle_limit=None):
        self.folder = tempfile.mkdtemp(prefix='mirvex-link-%s-' % name)
        test.addCleanup(shutil.rmtree, self.folder, True)
        runtime = os.path.join(self.folder, 'run')
        os.mkdir(runtime, 0o700)
        left_out = ('LD_PRELOAD', 'DISPLAY', 'XAUTHORITY') if own_display else ('LD_PRELOAD',)
        self.env = {k: v for k, v in os.environ.items() if k not in left_out}
        self.env.update({'XDG_RUNTIME_DIR': runtime, 'XDG_CONFIG_HOME': os.path.join(self.folder, 'config'),
                         'LANG': 'C.UTF-8', 'LC_ALL': 'C.UTF-8', 'ASAN_OPTIONS': 'detect_leaks=0'})
        if settle_limit:
            self.env['MIRVEX_SETTLE_LIMIT_SECONDS'] = str(settle_limit)
        shown = os.path.join(self.folder, 'display')
        if own_display:
            self.env['XAUTHORITY'] = os.path.join(self.folder, 'Xauthority')
            command = ['xvfb-run', '-a', '-f', self.env['XAUTHORITY'], '-s', '-screen 0 1280x1024x24', 'sh', '-c',
                       'echo "$DISPLAY" > "$0"; exec "$@"', shown] + command
        self.log = open(os.path.join(self.folder, 'console.txt'), 'w+')
        test.addCleanup(self.log.close)
        run = subprocess.Popen(command, env=self.env, stdout=self.log, stderr=subprocess.STDOUT,
                               start_new_session=True)
        test.addCleanup(lambda: (os.killpg(run.pid, 9), run.wait()))
        folder = os.path.join(runtime, 'MirvexPlus')
        for _ in range(1200):
            sockets = [n for n in os.listdir(folder) if n.endswith('.sock')] if os.path.isdir(folder) else []
            if sockets:
                break
            time.sleep(0.05)
        else:
            test.fail('the program did not open its link socket')
        self.socket = os.path.join(folder, sockets[0])
        self.pid = int(sockets[0].split('.')[1])
        if own_display:
            with open(shown) as f:
                self.env['DISPLAY'] = f.read().strip()
        # The library reaches the programs of the caller's runtime folder.
        before = os.environ['XDG_RUNTIME_DIR']
        os.environ['XDG_RUNTIME_DIR'] = runtime
        test.addCleanup(os.environ.__setitem__, 'XDG_RUNTIME_DIR', before)

    def console(self):
        self.log.seek(0)
        return self.log.read()

    def picture(self, test, name):
        """A picture through the link, checked whole; its size, or None when
        the program answered not ok."""
        path = os.path.join(self.folder, name)
        if lib.WriteImage2(path.encode()) != 1:
            return None
        image = Image.open(path)
        test.addCleanup(image.close)
        test.assertEqual(whole_picture_faults(image), [], name)
        return image.size


def support_tool(name):
    return os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'support', name)


class UnansweredWindow(unittest.TestCase):
    """A program whose window manager never maps its window: a picture
    request waits for the settle limit and its reply says why no picture
    was taken."""

    def test_a_picture_request_fails_with_the_limits_message(self):
        own = OwnProgram(self, 'unanswered', ['/usr/bin/python3', support_tool('unanswering_window_manager.py'),
                                              '--never-map', '--', PROGRAM], own_display=True)
        path = os.path.join(work, 'unanswered.png')
        with socket.socket(socket.AF_UNIX, socket.SOCK_SEQPACKET) as s:
            s.connect(own.socket)
            s.settimeout(120)
            s.send(struct.pack('<IiI', 0x4B4C584D, 100, 264) + struct.pack('<Ii256s', 0, 0, path.encode()))
            reply = s.recv(4096)
        self.assertEqual(len(reply), 12 + 384)
        self.assertEqual(reply[12], 0)
        text = reply[13:13 + 256].split(b'\0', 1)[0].decode()
        self.assertEqual(text, 'The window did not settle within 20 seconds (the window manager has not mapped '
                               'the window): no picture was taken.')
        self.assertFalse(os.path.exists(path))
        self.assertIn('MirvexPlus: ' + text, own.console())


class LongLoad(unittest.TestCase):
    """A program started on a point cloud whose load outlasts the settle
    limit (shortened for the test): a request sent as soon as the socket is
    there waits for the load, however long it runs, and is answered."""

    LIMIT = 2

    def test_a_request_waits_for_a_load_longer_than_the_limit(self):
        cloud = os.path.join(work, 'cloud.xyz')
        # Five million points: their read alone takes seconds.
        with open(cloud, 'w') as f:
            for y in range(5000):
                f.write(''.join('%d %d %d\n' % (x, y, (x + y) % 11) for x in range(1000)))
        self.addCleanup(os.remove, cloud)
        own = OwnProgram(self, 'long', [PROGRAM, cloud], settle_limit=self.LIMIT)
        start = time.monotonic()
        n = ctypes.c_int(-5)
        ok = lib.GetNumberOfData2(ctypes.byref(n))
        waited = time.monotonic() - start
        self.assertEqual((ok, n.value), (1, 1))
        # The load did outlast the limit.
        self.assertGreater(waited, 2 * self.LIMIT)
        self.assertNotIn('did not settle', own.console())


class MinimisedWindow(unittest.TestCase):
    """A program on a display of its own under openbox, its frame minimised
    through the window manager: a stored window size read through the link
    and the picture asked next are answered at once, the picture at that
    size; shown again, the frame takes the size."""

    def tool(self, *args):
        return subprocess.run(list(args), capture_output=True, text=True, env=self.own.env).stdout

    def frame(self):
        """The program's frame: its one visible top-level window."""
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            ids = self.tool('xdotool', 'search', '--onlyvisible', '--pid', str(self.own.pid)).split()
            if len(ids) == 1:
                return ids[0]
            time.sleep(0.1)
        self.fail('no one frame of the program')

    def wait_hidden(self, frame, hidden):
        """Waits until the window manager has the frame hidden (minimised),
        or shown again; fails when it does not within 30 s."""
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            state = self.tool('xprop', '-id', frame, '_NET_WM_STATE')
            if ('_NET_WM_STATE_HIDDEN' in state) == hidden:
                return
            time.sleep(0.05)
        self.fail('the frame is %s hidden: %s' % ('not' if hidden else 'still', state))

    def test_a_stored_size_and_a_picture_are_answered_while_minimised(self):
        manager = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'scripts',
                               'with-window-manager')
        self.own = OwnProgram(self, 'minimised', [manager, PROGRAM], own_display=True)
        self.assertEqual(lib.ReadData2(os.path.join(DATA, 'csv', 'ft2_grid.csv').encode()), 1)
        self.assertIsNotNone(self.own.picture(self, 'shown.png'))
        frame = self.frame()
        self.tool('xdotool', 'windowminimize', '--sync', frame)
        self.wait_hidden(frame, True)
        self.assertEqual(lib.ReadDrawSetting2(settings_text('minimised.txt', '700 500')), 1)
        self.assertEqual(self.own.picture(self, 'minimised.png'), (700, 500))
        # Shown again, the view takes the stored size.
        self.tool('xdotool', 'windowactivate', '--sync', frame)
        self.wait_hidden(frame, False)
        self.assertEqual(self.own.picture(self, 'restored.png'), (700, 500))
        self.assertRegex(self.tool('xwininfo', '-tree', '-id', frame), r'\)\s+700x500\+')


class LateAnswers(unittest.TestCase):
    """A window manager that answers the frame's sizes late, one at a time:
    a second stored size asked after the limit passed for the first is not
    taken as answered by the first one's late answer. The picture after both
    answers has the second size."""

    def test_a_late_answer_of_an_earlier_size_is_not_taken_for_a_later_one(self):
        hold = os.path.join(work, 'hold')
        own = OwnProgram(self, 'late', ['/usr/bin/python3', support_tool('unanswering_window_manager.py'),
                                        '--held-configure', hold, '--', PROGRAM], own_display=True, settle_limit=5)
        self.assertEqual(lib.ReadData2(os.path.join(DATA, 'csv', 'ft2_grid.csv').encode()), 1)
        self.assertIsNotNone(own.picture(self, 'first.png'))
        # The manager holds the frame's sizes: the first stored size waits
        # for its answer, the second is asked once the limit has passed
        # (its picture fails).
        open(hold, 'w').close()
        self.assertEqual(lib.ReadDrawSetting2(settings_text('late1.txt', '700 500')), 1)
        self.assertEqual(lib.ReadDrawSetting2(settings_text('late2.txt', '640 480')), 1)
        self.assertIsNone(own.picture(self, 'held.png'))
        # Both answers come, two seconds apart.
        os.remove(hold)
        self.assertEqual(own.picture(self, 'answered.png'), (640, 480))


if __name__ == '__main__':
    unittest.main()
