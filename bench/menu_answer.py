#!/usr/bin/python3
"""menu_answer.py PROGRAM TABLE [DRIVER]: how fast the running program answers
with TABLE shown. Needs a display (xvfb-run) and xdotool.

Starts PROGRAM without data, then with TABLE, waits until it has loaded and
drawn it (its CPU time stops growing), then times the answers to inputs:
  the File menu opened by a click on the menu bar, and closed by Escape;
  the open dialog opened by Ctrl+O, and closed by Escape;
  a Left key with the graph focused, to its next frame on the screen.
DRIVER (menu_driver, one long-lived X client: XTEST inputs, the windows' map
and unmap and the screen's DAMAGE watched as events) gives the times without
a measurement floor of its own: *_open to the first drawing in the mapped
window, *_open_mapped to its mapping, *_close to its unmapping. The
*_xdotool_* figures are the former way, one xdotool process per input and per
look at the windows, which adds that floor.
Prints "name: value unit" lines (median and slowest of several tries).
With MIRVEX_MENU_SHOT=PREFIX the screen is saved as PREFIX<name>.png once the
data are shown."""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

TRIES = 5
TIMEOUT = 30.0


def output(*args):
    return subprocess.run(args, capture_output=True, text=True).stdout


def mapped_top_windows():
    """Ids of the top-level windows mapped on the screen (a menu is one)."""
    return set(output('xdotool', 'search', '--onlyvisible', '--maxdepth', '1', '--name', '').split())


def cpu_seconds(pid):
    with open('/proc/%d/stat' % pid) as f:
        fields = f.read().rsplit(')', 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf('SC_CLK_TCK')


def wait_idle(pid, started):
    """Seconds from the start until the program's CPU time stopped growing
    for a second."""
    last, still_since = cpu_seconds(pid), time.monotonic()
    while time.monotonic() - started < 600:
        time.sleep(0.1)
        now = cpu_seconds(pid)
        if now - last > 0.02:
            last, still_since = now, time.monotonic()
        elif time.monotonic() - still_since >= 1.0:
            return still_since - started
    return -1.0


def timed(action, done):
    """Seconds from action() until done() holds."""
    start = time.monotonic()
    action()
    while not done():
        if time.monotonic() - start > TIMEOUT:
            return -1.0
        time.sleep(0.002)
    return time.monotonic() - start


def report(name, values, unit='ms'):
    good = [v * 1000 for v in values if v >= 0]
    if len(good) < len(values):
        print('%s_timeouts: %d tries' % (name, len(values) - len(good)))
    if good:
        print('%s: %.1f %s' % (name, statistics.median(good), unit))
        print('%s_slowest: %.1f %s' % (name, max(good), unit))


def drive(driver, frame, name):
    """The driver's figures for the window `frame`, as name_* lines."""
    result = subprocess.run([driver, frame, str(TRIES)], capture_output=True, text=True, timeout=600)
    if result.returncode != 0:
        print('%s_driver: failed (%s)' % (name, result.stderr.strip()))
        return False
    times = {}
    for line in result.stdout.split('\n'):
        parts = line.split()
        if len(parts) == 2:
            times.setdefault(parts[0], []).append(float(parts[1]) / 1000 if float(parts[1]) >= 0 else -1.0)
    for what, values in times.items():
        report('%s_%s' % (name, what), values)
    return True


def measure(program, name, files, driver):
    """The figures of one run of the program with `files`, as name_* lines."""
    work = tempfile.mkdtemp(prefix='mirvex-menu-answer-')
    runtime = os.path.join(work, 'run')
    os.mkdir(runtime, 0o700)
    env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(work, 'config'), XDG_RUNTIME_DIR=runtime,
               LANG='C.UTF-8', LC_ALL='C.UTF-8')
    started = time.monotonic()
    proc = subprocess.Popen([program] + files, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        frame = None
        while frame is None and time.monotonic() - started < 120:
            found = output('xdotool', 'search', '--onlyvisible', '--pid', str(proc.pid)).split()
            frame = found[0] if found else None
            time.sleep(0.1)
        if frame is None:
            print('%s: failed (no window)' % name)
            return False
        print('%s_shown: %.3f s' % (name, wait_idle(proc.pid, started)))
        if os.environ.get('MIRVEX_MENU_SHOT'):
            subprocess.run(['import', '-window', 'root', os.environ['MIRVEX_MENU_SHOT'] + name + '.png'])
        base = mapped_top_windows()

        def new_window():
            return bool(mapped_top_windows() - base)

        def none_new():
            return not new_window()

        def click_file_menu():
            # The menu bar's first title, at the frame's top left.
            subprocess.run(['xdotool', 'mousemove', '--window', frame, '20', '12', 'click', '1'])

        def escape():
            subprocess.run(['xdotool', 'key', 'Escape'])

        def open_dialog():
            subprocess.run(['xdotool', 'windowfocus', '--sync', frame, 'key', 'ctrl+o'])

        for what, action in (('file_menu', click_file_menu), ('open_dialog', open_dialog)):
            opened, closed = [], []
            for _ in range(TRIES):
                opened.append(timed(action, new_window))
                time.sleep(0.3)
                closed.append(timed(escape, none_new))
                time.sleep(0.3)
            report('%s_xdotool_%s_open' % (name, what), opened)
            report('%s_xdotool_%s_close' % (name, what), closed)
        # The driver last: its key presses leave the graph turned.
        return not driver or drive(driver, frame, name)
    finally:
        proc.terminate()
        try:
            proc.wait(10)
        except subprocess.TimeoutExpired:
            proc.kill()
        shutil.rmtree(work, ignore_errors=True)


def main():
    program, table = sys.argv[1], sys.argv[2]
    driver = sys.argv[3] if len(sys.argv) > 3 else None
    if not driver:
        print('menu_answer_driver: skipped (not built: libxtst-dev or libxdamage-dev missing)')
    # The same inputs with no data shown first: what the data adds.
    ok = measure(program, 'menu_answer_empty', [], driver)
    ok = measure(program, 'menu_answer_matrix5m', [table], driver) and ok
    return 0 if ok else 1


if __name__ == '__main__':
    sys.exit(main())
