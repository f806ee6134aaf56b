"""The link library's exports, driven through ctypes against stand-ins of the
program (fake_program.py): what each export sends, what it makes of the
reply, which program it addresses, and the exported names themselves.

Environment: MIRVEX_LINK_LIBRARY, the library to load."""
import ctypes
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

from link_support import StdString, load_library, plain

LIBRARY = os.environ.get('MIRVEX_LINK_LIBRARY', '')
HERE = os.path.dirname(os.path.abspath(__file__))

EXPORTS = sorted('''
ReadData ReadDataAdd WriteDataAll WriteData ChangeData DeleteData ReadDrawSetting WriteDrawSetting
ReadDataSetting WriteDataSetting GetNumberOfData GetDataName SetDataName SetDataGroupIndex AddGroupData
SetGroupDataName GetGroupDataName SetGroupDataDrawFlg DeleteGroupData SetGroupDataCurrentIndex
GetGroupDataCurrentIndex WriteImage WriteSelectMarkerData WriteAnimationVideo
ReadData2 ReadDataAdd2 WriteDataAll2 WriteData2 ChangeData2 DeleteData2 ReadDrawSetting2 WriteDrawSetting2
ReadDataSetting2 WriteDataSetting2 GetNumberOfData2 SetDataGroupIndex2 AddGroupData2 SetGroupDataName2
GetGroupDataName2 SetGroupDataDrawFlg2 DeleteGroupData2 SetGroupDataCurrentIndex2 GetGroupDataCurrentIndex2
WriteImage2 WriteSelectMarkerData2 WriteAnimationVideo2'''.split())


class FakePrograms:
    """Stand-ins started under the given executable names."""

    def __init__(self, folder):
        self.folder = folder
        self.procs = {}

    def start(self, name):
        exe = os.path.join(self.folder, 'bin', name)
        os.makedirs(os.path.dirname(exe), exist_ok=True)
        if not os.path.exists(exe):
            shutil.copy('/usr/bin/python3', exe)
        log = os.path.join(self.folder, name + '.log')
        for stale in (log, log + '.ready'):
            if os.path.exists(stale):
                os.remove(stale)
        env = {k: v for k, v in os.environ.items() if k not in ('LD_PRELOAD', 'PYTHONPATH')}
        proc = subprocess.Popen([exe, os.path.join(HERE, 'fake_program.py'), log], env=env)
        for _ in range(200):
            if os.path.exists(log + '.ready'):
                break
            time.sleep(0.05)
        else:
            raise RuntimeError('the stand-in %s did not start' % name)
        self.procs[name] = (proc, log)

    def stop(self, name):
        proc, log = self.procs.pop(name)
        proc.kill()
        proc.wait()
        os.remove(log + '.ready')
        if os.path.exists(log):
            os.remove(log)
        sock = os.path.join(os.environ['XDG_RUNTIME_DIR'], 'MirvexPlus', 'link.%d.sock' % proc.pid)
        if os.path.exists(sock):
            os.remove(sock)

    def requests(self, name):
        log = self.procs[name][1]
        if not os.path.exists(log):
            return []
        with open(log) as f:
            return [json.loads(line) for line in f]

    def last(self, name):
        got = self.requests(name)
        return got[-1] if got else None

    def stop_all(self):
        for name in list(self.procs):
            self.stop(name)


def setUpModule():
    global lib, work, fakes
    work = tempfile.mkdtemp(prefix='mirvex-link-')
    runtime = os.path.join(work, 'run')
    os.mkdir(runtime, 0o700)
    os.environ['XDG_RUNTIME_DIR'] = runtime
    lib = load_library(LIBRARY)
    fakes = FakePrograms(work)


def tearDownModule():
    fakes.stop_all()
    shutil.rmtree(work, ignore_errors=True)


class ExportedNames(unittest.TestCase):
    def test_exactly_the_46_functions_are_exported(self):
        out = subprocess.run(['nm', '-D', '--defined-only', LIBRARY], capture_output=True, text=True, check=True)
        names = sorted(line.split()[-1] for line in out.stdout.splitlines() if line.strip())
        self.assertEqual(names, EXPORTS)
        self.assertEqual(len(names), 46)


class Requests(unittest.TestCase):
    """Each export's request as the program receives it, and its outputs."""

    @classmethod
    def setUpClass(cls):
        fakes.start('MirvexPlus')

    @classmethod
    def tearDownClass(cls):
        fakes.stop('MirvexPlus')

    def sent(self):
        return fakes.last('MirvexPlus')

    def check(self, call, command, param, text, result=True):
        before = len(fakes.requests('MirvexPlus'))
        self.assertEqual(bool(call()), result)
        got = fakes.requests('MirvexPlus')
        self.assertEqual(len(got), before + 1, 'one request per call')
        r = got[-1]
        self.assertEqual((r['magic'], r['count']), (0x4B4C584D, 264))
        self.assertEqual((r['command'], r['param'], r['text']), (command, param, text))

    def test_requests_of_the_path_and_index_exports(self):
        p = b'/data/a b.csv'
        cases = [
            ('ReadData', lambda: lib.ReadData2(p), lambda: lib.ReadData(plain(p)), 0, 0, p),
            ('ReadDataAdd', lambda: lib.ReadDataAdd2(p), lambda: lib.ReadDataAdd(plain(p)), 1, 0, p),
            ('WriteDataAll', lambda: lib.WriteDataAll2(p), lambda: lib.WriteDataAll(plain(p)), 10, 0, p),
            ('WriteData', lambda: lib.WriteData2(3, p), lambda: lib.WriteData(3, plain(p)), 11, 3, p),
            ('ChangeData', lambda: lib.ChangeData2(2, p), lambda: lib.ChangeData(2, plain(p)), 12, 2, p),
            ('DeleteData', lambda: lib.DeleteData2(-1), lambda: lib.DeleteData(-1), 13, -1, b''),
            ('ReadDrawSetting', lambda: lib.ReadDrawSetting2(p), lambda: lib.ReadDrawSetting(plain(p)), 20, 0, p),
            ('WriteDrawSetting', lambda: lib.WriteDrawSetting2(p), lambda: lib.WriteDrawSetting(plain(p)), 21, 0, p),
            ('ReadDataSetting', lambda: lib.ReadDataSetting2(1, p), lambda: lib.ReadDataSetting(1, plain(p)), 30, 1, p),
            ('WriteDataSetting', lambda: lib.WriteDataSetting2(1, p), lambda: lib.WriteDataSetting(1, plain(p)),
             31, 1, p),
            ('SetDataGroupIndex', lambda: lib.SetDataGroupIndex2(0, 12), lambda: lib.SetDataGroupIndex(0, 12),
             53, 0, b'12'),
            ('SetDataGroupIndex -3', lambda: lib.SetDataGroupIndex2(4, -3), lambda: lib.SetDataGroupIndex(4, -3),
             53, 4, b'-3'),
            ('AddGroupData', lambda: lib.AddGroupData2('グループ'.encode()),
             lambda: lib.AddGroupData(plain('グループ'.encode())), 60, 0, 'グループ'.encode()),
            ('SetGroupDataName', lambda: lib.SetGroupDataName2(1, b'N'), lambda: lib.SetGroupDataName(1, plain(b'N')),
             62, 1, b'N'),
            ('DeleteGroupData', lambda: lib.DeleteGroupData2(1), lambda: lib.DeleteGroupData(1), 68, 1, b''),
            ('SetGroupDataCurrentIndex', lambda: lib.SetGroupDataCurrentIndex2(2),
             lambda: lib.SetGroupDataCurrentIndex(2), 70, 2, b''),
            ('WriteImage', lambda: lib.WriteImage2(p), lambda: lib.WriteImage(plain(p)), 100, 0, p),
            ('WriteSelectMarkerData', lambda: lib.WriteSelectMarkerData2(p),
             lambda: lib.WriteSelectMarkerData(plain(p)), 110, 0, p),
            ('WriteAnimationVideo', lambda: lib.WriteAnimationVideo2(p), lambda: lib.WriteAnimationVideo(plain(p)),
             120, 0, p),
        ]
        for name, form2, form1, command, param, text in cases:
            with self.subTest(name):
                self.check(form2, command, param, text.decode())
                self.check(form1, command, param, text.decode())

    def test_draw_flag_is_1_only_for_exactly_1(self):
        for flag, text in [(1, '1'), (0, '0'), (-1, '0'), (2, '0')]:
            with self.subTest(flag=flag):
                self.check(lambda: lib.SetGroupDataDrawFlg2(4, flag), 65, 4, text)
        self.check(lambda: lib.SetGroupDataDrawFlg(4, ctypes.c_bool(True)), 65, 4, '1')
        self.check(lambda: lib.SetGroupDataDrawFlg(4, ctypes.c_bool(False)), 65, 4, '0')

    def test_integer_outputs(self):
        for name, command, value in [('GetNumberOfData', 50, 7), ('GetGroupDataCurrentIndex', 71, 3)]:
            with self.subTest(name):
                n = ctypes.c_int(-5)
                self.check(lambda: getattr(lib, name + '2')(ctypes.byref(n)), command, 0, '')
                self.assertEqual(n.value, value)
                m = ctypes.c_int(-5)
                self.check(lambda: getattr(lib, name)(ctypes.byref(m)), command, 0, '')
                self.assertEqual(m.value, value)

    def test_name_outputs(self):
        out = StdString.of(b'')
        self.check(lambda: lib.GetDataName(6, ctypes.byref(out)), 51, 6, '')
        self.assertEqual(out.value(), b'name-6')
        out = StdString.of(b'old text that is long')
        self.check(lambda: lib.GetGroupDataName(2, ctypes.byref(out)), 63, 2, '')
        self.assertEqual(out.value(), b'name-2')
        self.check(lambda: lib.SetDataName(1, plain('データ'.encode())), 52, 1, 'データ')

    def test_group_name_buffer_sizes(self):
        # (size, result, buffer): the name "abcdefghij" needs 11 bytes.
        for size, result, expected in [(64, 1, b'abcdefghij'), (11, 1, b'abcdefghij'), (10, 0, b''), (4, 0, b'')]:
            with self.subTest(size=size):
                buf = ctypes.create_string_buffer(b'keep', 64)
                self.check(lambda: lib.GetGroupDataName2(5, buf, size), 63, 5, '', bool(result))
                self.assertEqual(buf.value, expected)
        # Below 4 bytes (and for a negative size) nothing is asked and the
        # buffer is left as it was, every byte of it.
        for size in (3, 1, 0, -1):
            with self.subTest(size=size):
                buf = ctypes.create_string_buffer(b'keep', 8)
                before = len(fakes.requests('MirvexPlus'))
                self.assertEqual(lib.GetGroupDataName2(2, buf, size), 0)
                self.assertEqual((buf.raw, len(fakes.requests('MirvexPlus'))), (b'keep' + bytes(4), before))

    def test_failed_reply_is_false(self):
        n = ctypes.c_int(0)
        self.check(lambda: lib.DeleteData2(99), 13, 99, '', False)
        self.check(lambda: lib.GetNumberOfData(ctypes.byref(n)), 50, 0, '', True)
        buf = ctypes.create_string_buffer(b'keep', 64)
        self.check(lambda: lib.GetGroupDataName2(99, buf, 64), 63, 99, '', False)
        self.assertEqual(buf.value, b'')

    def test_texts_are_sent_whole_or_not_at_all(self):
        whole = b'/' + b'a' * 254
        self.check(lambda: lib.ReadData2(whole), 0, 0, whole.decode())
        self.assertEqual(bytes.fromhex(fakes.last('MirvexPlus')['raw'])[255], 0)
        self.check(lambda: lib.ReadData2(b''), 0, 0, '')
        self.assertEqual(bytes.fromhex(fakes.last('MirvexPlus')['raw']), bytes(256))
        before = len(fakes.requests('MirvexPlus'))
        refused = [
            ('256 bytes', lambda: lib.ReadData2(whole + b'b')),
            ('256 bytes, plain', lambda: lib.ReadData(plain(whole + b'b'))),
            ('embedded NUL', lambda: lib.ReadData(plain(b'/tmp/a.csv\0/etc/passwd'))),
            ('null pointer', lambda: lib.ReadData2(None)),
        ]
        for name, call in refused:
            with self.subTest(name):
                self.assertFalse(call())
        self.assertEqual(len(fakes.requests('MirvexPlus')), before, 'nothing was sent')


class Addressing(unittest.TestCase):
    """Which program a call reaches, and what the caller sees without one."""

    def tearDown(self):
        fakes.stop_all()

    def test_the_first_name_that_runs_is_addressed(self):
        fakes.start('MirvexPlus_Demo')
        self.assertEqual(lib.DeleteData2(1), 1)
        self.assertEqual(fakes.last('MirvexPlus_Demo')['command'], 13)
        fakes.start('MirvexPlus_x64')
        self.assertEqual(lib.DeleteData2(2), 1)
        self.assertEqual(fakes.last('MirvexPlus_x64')['param'], 2)
        fakes.start('MirvexPlus')
        self.assertEqual(lib.DeleteData2(3), 1)
        self.assertEqual(fakes.last('MirvexPlus')['param'], 3)
        self.assertEqual(fakes.last('MirvexPlus_x64')['param'], 2)
        self.assertEqual(len(fakes.requests('MirvexPlus_Demo')), 1)

    def test_no_program_running(self):
        n = ctypes.c_int(5)
        self.assertEqual(lib.GetNumberOfData2(ctypes.byref(n)), 0)
        self.assertEqual(n.value, -1)
        m = ctypes.c_int(5)
        self.assertFalse(lib.GetGroupDataCurrentIndex(ctypes.byref(m)))
        self.assertEqual(m.value, -1)
        buf = ctypes.create_string_buffer(b'keep', 64)
        self.assertEqual(lib.GetGroupDataName2(0, buf, 64), 0)
        self.assertEqual(buf.value, b'keep')
        out = StdString.of(b'keep')
        self.assertFalse(lib.GetDataName(0, ctypes.byref(out)))
        self.assertEqual(out.value(), b'keep')
        self.assertFalse(lib.ReadData2(b'/tmp/a.csv'))

    def test_a_process_without_its_socket_is_passed_over(self):
        # A program of the first name that does not listen (starting, or its
        # link off) does not hide the one that does.
        fakes.start('MirvexPlus')
        fakes.start('MirvexPlus_Demo')
        proc = fakes.procs['MirvexPlus'][0]
        os.remove(os.path.join(os.environ['XDG_RUNTIME_DIR'], 'MirvexPlus', 'link.%d.sock' % proc.pid))
        self.assertEqual(lib.DeleteData2(4), 1)
        self.assertEqual(fakes.last('MirvexPlus_Demo')['param'], 4)
        self.assertEqual(fakes.requests('MirvexPlus'), [])

    def test_a_folder_open_to_others_is_not_used(self):
        fakes.start('MirvexPlus')
        folder = os.path.join(os.environ['XDG_RUNTIME_DIR'], 'MirvexPlus')
        os.chmod(folder, 0o755)
        try:
            self.assertEqual(lib.DeleteData2(1), 0)
            self.assertEqual(fakes.requests('MirvexPlus'), [])
        finally:
            os.chmod(folder, 0o700)


if __name__ == '__main__':
    unittest.main(verbosity=2)
