"""The running program driven by other programs: a ctypes client of the link
library, a raw-socket client sending malformed packets, a client of another
user and concurrent callers. Needs a display (xvfb-run), xdotool, which
answers the program's warning boxes, and xprop, which tells them.

Environment: MIRVEX_LINK_LIBRARY (the library), MIRVEX_PROGRAM (the program),
MIRVEX_PROBE (the probe, which writes binary settings files), MIRVEX_TEST_DATA
(tests/data)."""
import ctypes
import os
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time
import unittest

from link_support import StdString, load_library, plain

LIBRARY = os.environ.get('MIRVEX_LINK_LIBRARY', '')
PROGRAM = os.environ.get('MIRVEX_PROGRAM', '')
PROBE = os.environ.get('MIRVEX_PROBE', '')
DATA = os.environ.get('MIRVEX_TEST_DATA', '')
HEADER = struct.Struct('<IiI')
MAGIC = 0x4B4C584D
# xdotool and xprop run without the sanitizer runtime this process preloads
# for the library: started several times a second, under it they cost most
# of the test's CPU.
TOOL_ENV = {k: v for k, v in os.environ.items() if k != 'LD_PRELOAD'}


class BoxAnswerer(threading.Thread):
    """Answers every warning box of the program with Return and counts them.
    A box is told by its window type (a dialog), not by when it appeared, so
    that a box shown before the answerer first looks is answered too."""

    def __init__(self, pid):
        super().__init__(daemon=True)
        self.pid = pid
        self.count = 0
        self.running = True

    def visible(self):
        return set(subprocess.run(['xdotool', 'search', '--onlyvisible', '--pid', str(self.pid)],
                                  capture_output=True, text=True, env=TOOL_ENV).stdout.split())

    @staticmethod
    def is_box(window):
        kind = subprocess.run(['xprop', '-id', window, '_NET_WM_WINDOW_TYPE'], capture_output=True, text=True,
                              env=TOOL_ENV).stdout
        return '_NET_WM_WINDOW_TYPE_DIALOG' in kind

    def run(self):
        while self.running:
            for window in sorted(self.visible()):
                if not self.is_box(window):
                    continue
                # One box: answered until it has gone (a later box may get
                # the same window id).
                self.count += 1
                for _ in range(50):
                    subprocess.run(['xdotool', 'windowfocus', '--sync', window, 'key', 'Return'],
                                   capture_output=True, env=TOOL_ENV)
                    time.sleep(0.1)
                    if window not in self.visible():
                        break
            time.sleep(0.1)

    def boxes_during(self, call):
        before = self.count
        result = call()
        time.sleep(0.3)
        return result, self.count - before


def setUpModule():
    global lib, work, program, boxes, socket_path
    work = tempfile.mkdtemp(prefix='mirvex-link-program-')
    runtime = os.path.join(work, 'run')
    os.mkdir(runtime, 0o700)
    os.environ['XDG_RUNTIME_DIR'] = runtime
    env = {k: v for k, v in os.environ.items() if k not in ('LD_PRELOAD',)}
    env.update({'XDG_CONFIG_HOME': os.path.join(work, 'config'), 'LANG': 'C.UTF-8', 'LC_ALL': 'C.UTF-8',
                'ASAN_OPTIONS': 'detect_leaks=0'})
    program = subprocess.Popen([PROGRAM], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    socket_path = os.path.join(runtime, 'MirvexPlus', 'link.%d.sock' % program.pid)
    for _ in range(600):
        if os.path.exists(socket_path):
            break
        time.sleep(0.1)
    else:
        raise RuntimeError('the program did not open its link socket')
    boxes = BoxAnswerer(program.pid)
    boxes.start()
    lib = load_library(LIBRARY)


def tearDownModule():
    boxes.running = False
    program.kill()
    program.wait()
    shutil.rmtree(work, ignore_errors=True)


def fixture(name):
    return os.path.join(DATA, 'csv', name).encode()


def count():
    n = ctypes.c_int(-5)
    ok = lib.GetNumberOfData2(ctypes.byref(n))
    return ok, n.value


def data_name(index):
    out = StdString.of(b'')
    ok = lib.GetDataName(index, ctypes.byref(out))
    return ok, out.value().decode()


def group_name(index):
    buf = ctypes.create_string_buffer(256)
    ok = lib.GetGroupDataName2(index, buf, 256)
    return ok, buf.value.decode()


def current_group():
    n = ctypes.c_int(-5)
    ok = lib.GetGroupDataCurrentIndex2(ctypes.byref(n))
    return ok, n.value


def read_setting_sections(path):
    """The settings text as (section, key, value) rows, in file order."""
    rows, section = [], ''
    with open(path, encoding='utf-8', newline='') as f:
        text = f.read()
    for line in text.split('\r\n'):
        if line.startswith('['):
            section = line
        elif '=' in line:
            key, value = line.split('=', 1)
            rows.append((section, key, value))
    return text, rows


def out_path(name):
    return os.path.join(work, name)


def start_with(*names):
    """The graph holds exactly the given fixtures, in order, in the one
    first group."""
    assert lib.ReadData2(fixture(names[0])) == 1
    assert lib.SetGroupDataCurrentIndex2(0) == 1
    while lib.DeleteGroupData2(1) == 1:
        pass
    assert lib.ReadData2(fixture(names[0])) == 1
    for name in names[1:]:
        assert lib.ReadDataAdd2(fixture(name)) == 1


class DrivenByCtypes(unittest.TestCase):
    def test_load_count_and_names(self):
        start_with('ft1_header.csv')
        self.assertEqual(count(), (1, 1))
        self.assertEqual(data_name(0), (True, 'ft1_header.csv'))
        self.assertEqual(lib.ReadDataAdd2(fixture('ft2_grid.csv')), 1)
        self.assertEqual(count(), (1, 2))
        self.assertEqual(data_name(1), (True, 'ft2_grid.csv'))
        self.assertTrue(lib.SetDataName(1, plain('格子 grid'.encode())))
        self.assertEqual(data_name(1), (True, '格子 grid'))
        for index in (-1, 2):
            with self.subTest(index=index):
                self.assertEqual(data_name(index)[0], False)
                self.assertFalse(lib.SetDataName(index, plain(b'x')))
                self.assertEqual(lib.DeleteData2(index), 0)
        self.assertEqual(count(), (1, 2))
        # The file replaces the data set's content; its place stays.
        self.assertEqual(lib.ChangeData2(0, fixture('ft2_grid.csv')), 1)
        self.assertEqual(count(), (1, 2))
        self.assertEqual(lib.DeleteData2(0), 1)
        self.assertEqual(count(), (1, 1))
        self.assertEqual(data_name(0), (True, '格子 grid'))
        # Reading replaces every data set.
        self.assertEqual(lib.ReadData2(fixture('ft1_header.csv')), 1)
        self.assertEqual(count(), (1, 1))

    def test_failed_loads_say_why_and_change_nothing(self):
        start_with('ft1_header.csv', 'ft2_grid.csv')
        for name, call in [
            ('missing file', lambda: lib.ReadDataAdd2(out_path('missing.csv').encode())),
            ('a folder', lambda: lib.ReadData2(work.encode())),
            ('change to a missing file', lambda: lib.ChangeData2(1, out_path('missing.csv').encode())),
            ('settings from a missing file', lambda: lib.ReadDrawSetting2(out_path('missing.txt').encode())),
        ]:
            with self.subTest(name):
                result, shown = boxes.boxes_during(call)
                self.assertEqual((result, shown), (0, 1))
                self.assertEqual(count(), (1, 2))
                self.assertEqual(data_name(1), (True, 'ft2_grid.csv'))

    def test_groups(self):
        start_with('ft1_header.csv', 'ft2_grid.csv')
        self.assertEqual(group_name(0)[0], 1)
        self.assertEqual(lib.AddGroupData2('第二 group'.encode()), 1)
        self.assertEqual(group_name(1), (1, '第二 group'))
        self.assertEqual(lib.SetDataGroupIndex2(1, 1), 1)
        for bad in (2, -1):
            with self.subTest(group=bad):
                self.assertEqual(lib.SetDataGroupIndex2(1, bad), 0)
        self.assertEqual(lib.SetDataGroupIndex2(2, 0), 0)
        self.assertEqual(lib.SetGroupDataCurrentIndex2(1), 1)
        self.assertEqual(current_group(), (1, 1))
        self.assertEqual(lib.SetGroupDataCurrentIndex2(2), 0)
        self.assertEqual(current_group(), (1, 1))
        self.assertEqual(lib.SetGroupDataName2(1, b'renamed'), 1)
        self.assertEqual(group_name(1), (1, 'renamed'))
        # The group's shown flag, read back from the settings text.
        settings = out_path('groups.txt')
        for flag, shown in [(-1, '0'), (1, '1'), (0, '0'), (2, '0')]:
            with self.subTest(flag=flag):
                self.assertEqual(lib.SetGroupDataDrawFlg2(1, flag), 1)
                self.assertEqual(lib.WriteDrawSetting2(settings.encode()), 1)
                _, rows = read_setting_sections(settings)
                groups = [v for s, k, v in rows if s == '[Group]' and k == 'GroupData']
                self.assertEqual(groups[1], shown + ' renamed')
        # Deleting the group deletes its data set.
        self.assertEqual(lib.DeleteGroupData2(1), 1)
        self.assertEqual(count(), (1, 1))
        self.assertEqual(group_name(1)[0], 0)
        self.assertEqual(data_name(0), (True, 'ft1_header.csv'))

    def test_settings_files(self):
        start_with('ft1_header.csv')
        applied = out_path('title.txt')
        with open(applied, 'w', newline='') as f:
            f.write('[TitleDraw]\r\nDrawFlg=1\r\nTitle=Link title 題名\r\n')
        self.assertEqual(lib.ReadDrawSetting2(applied.encode()), 1)
        written = out_path('draw.txt')
        self.assertEqual(lib.WriteDrawSetting2(written.encode()), 1)
        _, rows = read_setting_sections(written)
        self.assertIn(('[TitleDraw]', 'Title', 'Link title 題名'), rows)
        # One data set's graph settings, written and applied back.
        data_settings = out_path('data.txt')
        self.assertEqual(lib.WriteDataSetting2(0, data_settings.encode()), 1)
        _, rows = read_setting_sections(data_settings)
        self.assertIn('[GraphDraw]', [s for s, _, _ in rows])
        self.assertEqual(lib.ReadDataSetting2(0, data_settings.encode()), 1)
        self.assertEqual(lib.WriteDataSetting2(1, out_path('none.txt').encode()), 0)
        self.assertFalse(os.path.exists(out_path('none.txt')))
        empty = out_path('empty.txt')
        open(empty, 'w').close()
        result, shown = boxes.boxes_during(lambda: lib.ReadDataSetting2(0, empty.encode()))
        self.assertEqual((result, shown), (0, 1))

    def binary_settings(self, name, text):
        """The binary settings file of ft1_header.csv's graph with the settings
        text applied, as the probe saves it."""
        source, target = out_path(name + '.txt'), out_path(name + '.MirvexSetting')
        with open(source, 'w', newline='') as f:
            f.write(text)
        run = subprocess.run([PROBE, '--settings', source, '--save', target, fixture('ft1_header.csv')],
                             capture_output=True, text=True)
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        with open(target, 'rb') as f:
            self.assertEqual(f.read(22), b'Mirvex Setting Binary\0')
        return target

    def test_binary_settings_files(self):
        from PIL import Image

        def background():
            picture = out_path('background.png')
            self.assertEqual(lib.WriteImage2(picture.encode()), 1)
            with Image.open(picture) as image:
                return image.convert('RGB').getpixel((2, 2))

        def line_width():
            settings = out_path('line.txt')
            self.assertEqual(lib.WriteDataSetting2(0, settings.encode()), 1)
            _, rows = read_setting_sections(settings)
            return [float(v) for s, k, v in rows if (s, k) == ('[GraphLine]', 'LineWidth')]

        start_with('ft1_header.csv')
        # The files keep the window's size: a read applies the stored size.
        picture = out_path('size.png')
        self.assertEqual(lib.WriteImage2(picture.encode()), 1)
        with Image.open(picture) as image:
            size = '%d %d' % image.size

        def settings(name, colour, width):
            return self.binary_settings(name, '[Window]\r\nWindowSize=%s\r\nBackColor=%s\r\n'
                                        '[GraphLine]\r\nLineWidth=%d\r\n' % (size, colour, width))

        red = settings('red', '1 0 0', 5)
        green = settings('green', '0 1 0', 7)
        self.assertNotIn(background(), [(255, 0, 0), (0, 255, 0)])
        widths = line_width()
        # The draw settings: the graph's colour, no data set's look.
        self.assertEqual(lib.ReadDrawSetting2(red.encode()), 1)
        self.assertEqual(background(), (255, 0, 0))
        self.assertEqual(line_width(), widths)
        # One data set's settings, with the graph's that the file holds.
        self.assertEqual(lib.ReadDataSetting2(0, green.encode()), 1)
        self.assertEqual(background(), (0, 255, 0))
        self.assertEqual(line_width(), [7.0])
        # A binary file cut short applies nothing: no success, one box each.
        with open(red, 'rb') as f:
            head = f.read(60)
        cut = out_path('cut.MirvexSetting')
        with open(cut, 'wb') as f:
            f.write(head)
        for name, call in [('draw', lambda: lib.ReadDrawSetting2(cut.encode())),
                           ('data', lambda: lib.ReadDataSetting2(0, cut.encode()))]:
            with self.subTest(name):
                self.assertEqual(boxes.boxes_during(call), (0, 1))
                self.assertEqual(background(), (0, 255, 0))
                self.assertEqual(line_width(), [7.0])

    def test_save_picture(self):
        from PIL import Image
        start_with('ft2_grid.csv')
        picture = out_path('graph.png')
        self.assertEqual(lib.WriteImage2(picture.encode()), 1)
        with Image.open(picture) as image:
            self.assertEqual(image.format, 'PNG')
            self.assertGreater(image.width, 50)
            self.assertGreater(image.height, 50)
            colours = image.convert('RGB').getcolors(maxcolors=1 << 20)
            self.assertGreater(len(colours), 2, 'the graph is drawn, not an empty picture')
        result, shown = boxes.boxes_during(lambda: lib.WriteImage2(out_path('no/such/folder.png').encode()))
        self.assertEqual((result, shown), (0, 1))

    def test_save_document_and_data(self):
        start_with('ft1_header.csv', 'ft2_grid.csv')
        document = out_path('graph.mirvex')
        self.assertEqual(lib.WriteDataAll2(document.encode()), 1)
        self.assertEqual(lib.ReadData2(document.encode()), 1)
        self.assertEqual(count(), (1, 2))
        self.assertEqual(data_name(1), (True, 'ft2_grid.csv'))
        table = out_path('one.csv')
        self.assertEqual(lib.WriteData2(1, table.encode()), 1)
        with open(table, encoding='utf-8') as f:
            first = f.readline().strip().split(',')
        self.assertEqual(first[:2], ['FormatType', '2'])
        self.assertEqual(lib.WriteData2(2, out_path('two.csv').encode()), 0)
        self.assertFalse(os.path.exists(out_path('two.csv')))

    def test_an_empty_selection_is_not_written(self):
        start_with('ft1_header.csv')
        points = out_path('points.csv')
        result, shown = boxes.boxes_during(lambda: lib.WriteSelectMarkerData2(points.encode()))
        self.assertEqual((result, shown), (0, 1))
        self.assertFalse(os.path.exists(points))

    def test_video_request_records_one_pass(self):
        # The request is accepted at once; the recording then runs on the
        # window's animation timer and ends after one pass through the data.
        start_with('ft1_header.csv', 'ft2_grid.csv')
        video = out_path('video.avi')
        self.assertEqual(lib.WriteAnimationVideo2(video.encode()), 1)
        frames = None
        for _ in range(100):
            probe = subprocess.run(['ffprobe', '-v', 'error', '-count_frames', '-select_streams', 'v:0',
                                    '-show_entries', 'stream=nb_read_frames', '-of', 'csv=p=0', video],
                                   capture_output=True, text=True)
            if probe.returncode == 0 and probe.stdout.strip().isdigit():
                frames = int(probe.stdout.strip())
                break
            time.sleep(0.2)
        self.assertEqual(frames, 2)
        bad = os.path.join(out_path('missing-folder'), 'video.avi')
        result, shown = boxes.boxes_during(lambda: lib.WriteAnimationVideo2(bad.encode()))
        self.assertEqual((result, shown), (0, 0))
        self.assertFalse(os.path.exists(bad))

    def test_empty_graph(self):
        start_with('ft1_header.csv')
        self.assertEqual(lib.DeleteData2(0), 1)
        self.assertEqual(count(), (1, 0))
        for name, call in [
            ('current group', lambda: current_group()[0]),
            ('add group', lambda: lib.AddGroupData2(b'g')),
            ('group name', lambda: group_name(0)[0]),
            ('draw flag', lambda: lib.SetGroupDataDrawFlg2(0, 1)),
            ('image', lambda: lib.WriteImage2(out_path('empty.png').encode())),
            ('document', lambda: lib.WriteDataAll2(out_path('empty.mirvex').encode())),
            ('settings', lambda: lib.WriteDrawSetting2(out_path('empty-settings.txt').encode())),
            ('video', lambda: lib.WriteAnimationVideo2(out_path('empty.avi').encode())),
        ]:
            with self.subTest(name):
                self.assertEqual(call(), 0)
        self.assertFalse(os.path.exists(out_path('empty.png')))

    def test_concurrent_callers_get_their_own_replies(self):
        start_with('ft1_header.csv', 'ft2_grid.csv')
        self.assertEqual(lib.AddGroupData2(b'other'), 1)
        failures = []

        def caller(check):
            for _ in range(40):
                got = check()
                if got is not None:
                    failures.append(got)

        def names():
            got = data_name(1)
            return None if got == (True, 'ft2_grid.csv') else got

        def groups():
            got = group_name(1)
            return None if got == (1, 'other') else got

        def counts():
            got = count()
            return None if got == (1, 2) else got

        threads = [threading.Thread(target=caller, args=(f,)) for f in (names, groups, counts)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        self.assertEqual(failures, [])


class AnotherUser(unittest.TestCase):
    def test_a_client_of_another_user_is_refused(self):
        client = ('import ctypes, sys\n'
                  'lib = ctypes.CDLL(sys.argv[1])\n'
                  'n = ctypes.c_int(5)\n'
                  'print(lib.GetNumberOfData2(ctypes.byref(n)), n.value)\n')
        env = dict(os.environ)
        run = subprocess.run(['setpriv', '--reuid', 'nobody', '--regid', 'nogroup', '--clear-groups',
                              '/usr/bin/python3', '-c', client, LIBRARY], capture_output=True, text=True, env=env)
        self.assertEqual(run.stdout.split(), ['0', '-1'], run.stderr)

    def test_the_program_closes_a_connection_of_another_user_unread(self):
        start_with('ft1_header.csv')
        folder = os.path.dirname(socket_path)
        client = ('import socket, struct, sys\n'
                  's = socket.socket(socket.AF_UNIX, socket.SOCK_SEQPACKET)\n'
                  's.connect(sys.argv[1])\n'
                  's.settimeout(10)\n'
                  'try:\n'
                  '    s.send(struct.pack("<IiI", 0x4B4C584D, 13, 264) + struct.pack("<Ii256s", 0, 0, b""))\n'
                  'except OSError:\n'
                  '    pass\n'
                  'try:\n'
                  '    print(len(s.recv(1024)))\n'
                  'except OSError:\n'
                  '    print(0)\n')
        # Only a careless change of the folder's modes lets another user
        # reach the socket; the program still refuses the connection.
        os.chmod(work, 0o755)
        os.chmod(os.path.dirname(folder), 0o755)
        os.chmod(folder, 0o755)
        os.chmod(socket_path, 0o777)
        try:
            run = subprocess.run(['setpriv', '--reuid', 'nobody', '--regid', 'nogroup', '--clear-groups',
                                  '/usr/bin/python3', '-c', client, socket_path], capture_output=True, text=True)
        finally:
            os.chmod(socket_path, 0o600)
            os.chmod(folder, 0o700)
            os.chmod(os.path.dirname(folder), 0o700)
            os.chmod(work, 0o700)
        self.assertEqual(run.stdout.split(), ['0'], run.stderr)
        self.assertEqual(count(), (1, 1), 'the request did not run')


def raw_call(packet, wait=10):
    """One packet on a fresh connection; the reply packet (empty when the
    program closed the connection without one)."""
    with socket.socket(socket.AF_UNIX, socket.SOCK_SEQPACKET) as s:
        s.connect(socket_path)
        s.settimeout(wait)
        s.send(packet)
        return s.recv(4096)


def request(command, param=0, text=b''):
    return HEADER.pack(MAGIC, command, 264) + struct.pack('<Ii256s', 0, param, text)


def reply_of(packet):
    magic, command, size = HEADER.unpack_from(packet)
    ok = packet[12]
    text = packet[13:13 + 256].split(b'\0', 1)[0]
    first = struct.unpack_from('<i', packet, 12 + 260)[0]
    return {'magic': magic, 'command': command, 'size': size, 'length': len(packet), 'ok': ok, 'text': text,
            'int': first}


class RawPackets(unittest.TestCase):
    def setUp(self):
        start_with('ft1_header.csv', 'ft2_grid.csv')

    def test_well_formed_requests(self):
        got = reply_of(raw_call(request(50)))
        self.assertEqual(got, {'magic': MAGIC, 'command': 50, 'size': 384, 'length': 396, 'ok': 1, 'text': b'',
                               'int': 2})
        got = reply_of(raw_call(request(51, 1)))
        self.assertEqual((got['ok'], got['text']), (1, b'ft2_grid.csv'))

    def test_malformed_packets_are_answered_with_a_failure(self):
        good = request(52, 0, b'renamed')
        no_nul = HEADER.pack(MAGIC, 52, 264) + struct.pack('<Ii', 0, 0) + b'n' * 256
        cases = [
            ('one byte', b'\0'),
            ('short', good[:5]),
            ('header only', good[:12]),
            ('cut record', good[:-1]),
            ('long', good + b'\0' * 8),
            ('far too long', good + b'\0' * 5000),
            ('wrong magic', struct.pack('<I', 0x12345678) + good[4:]),
            ('count not the size', HEADER.pack(MAGIC, 52, 260) + good[12:]),
            ('263-byte record', HEADER.pack(MAGIC, 52, 263) + good[12:-1]),
            ('265-byte record', HEADER.pack(MAGIC, 52, 265) + good[12:] + b'\0'),
            ('unknown command', request(99, 0, b'renamed')),
            ('command 61', request(61, 0, b'renamed')),
            ('index out of range', request(52, 2, b'renamed')),
            ('negative index', request(52, -1, b'renamed')),
            ('text without NUL', no_nul),
            ('invalid UTF-8', request(52, 0, b'\xff\xfe bad')),
            ('cut UTF-8 character', request(52, 0, '名'.encode()[:2])),
        ]
        for name, packet in cases:
            with self.subTest(name):
                got = reply_of(raw_call(packet))
                self.assertEqual((got['length'], got['magic'], got['ok']), (396, MAGIC, 0))
                self.assertIsNone(program.poll(), 'the program runs on')
                self.assertEqual(data_name(0), (True, 'ft1_header.csv'))
                self.assertEqual(count(), (1, 2))
        self.assertEqual(reply_of(raw_call(good))['ok'], 1)
        self.assertEqual(data_name(0), (True, 'renamed'))

    def test_unreadable_paths_fail_and_keep_the_graph(self):
        for name, path in [('missing', out_path('nothing.csv').encode()), ('folder', DATA.encode()),
                           ('device', b'/dev/null')]:
            with self.subTest(name):
                got, shown = boxes.boxes_during(lambda: reply_of(raw_call(request(1, 0, path), wait=30)))
                self.assertEqual((got['ok'], shown), (0, 1))
                self.assertEqual(count(), (1, 2))

    def test_a_silent_client_does_not_hold_up_others(self):
        silent = socket.socket(socket.AF_UNIX, socket.SOCK_SEQPACKET)
        silent.connect(socket_path)
        try:
            started = time.monotonic()
            self.assertEqual(count(), (1, 2))
            self.assertLess(time.monotonic() - started, 5)
            # The program ends the silent connection after a while.
            silent.settimeout(30)
            self.assertEqual(silent.recv(4096), b'')
        finally:
            silent.close()


if __name__ == '__main__':
    unittest.main(verbosity=2)
