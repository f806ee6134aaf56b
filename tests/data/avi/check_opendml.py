#!/usr/bin/python3
"""Checks an OpenDML AVI file with python's struct, ffprobe and ffmpeg.

  check_opendml.py FILE FRAMES RIFFBYTES [colours]

The RIFF chunks ('AVI ' then 'AVIX') follow each other to the end of the
file, none longer than RIFFBYTES; the first holds an idx1 index of its own
frames; the indx super index of the stream names each chunk's ix00 index,
and each ix00 names the 00db frame chunks of its movi list in order; avih
counts the first chunk's frames, strh and dmlh all FRAMES. ffprobe counts
FRAMES decoded frames and ffmpeg decodes the whole file without an error.
With "colours", frame k decodes to the one colour (7k, 13k, 29k) mod 256.
Prints "ok" or fails with the reason.
"""
import mmap
import struct
import subprocess
import sys


def main():
    path, frames, limit = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    colours = len(sys.argv) > 4 and sys.argv[4] == "colours"
    with open(path, "rb") as f:
        data = mmap.mmap(f.fileno(), 0, access=mmap.ACCESS_READ)

    def chunk(at):
        tag, size = struct.unpack_from("<4sI", data, at)
        return tag, at + 8, size

    def children(start, end):
        while start < end:
            tag, body, size = chunk(start)
            yield tag, body, size
            start = body + size + (size & 1)

    # The RIFF chunks and the movi list of each.
    riffs, at = [], 0
    while at < len(data):
        tag, body, size = chunk(at)
        form = data[body:body + 4]
        assert tag == b"RIFF" and form == (b"AVI " if not riffs else b"AVIX"), (at, tag, form)
        assert 8 + size <= limit, ("RIFF too long", at, size)
        lists = {}
        for t, b, n in children(body + 4, body + size):
            lists[data[b:b + 4] if t == b"LIST" else t] = (b, n)
        riffs.append((at, lists))
        at = body + size
    assert at == len(data), (at, len(data))

    def movi_frames(lists):
        b, n = lists[b"movi"]
        return [(c, s) for t, c, s in children(b + 4, b + n) if t == b"00db"]

    per_riff = [movi_frames(lists) for _, lists in riffs]
    assert sum(map(len, per_riff)) == frames, ("frames", sum(map(len, per_riff)), len(riffs))

    first = riffs[0][1]
    hb, hn = first[b"hdrl"]
    hdrl = {}
    for t, b, n in children(hb + 4, hb + hn):
        hdrl[data[b:b + 4] if t == b"LIST" else t] = (b, n)
    avih = struct.unpack_from("<14I", data, hdrl[b"avih"][0])
    assert avih[4] == len(per_riff[0]), avih
    sb, sn = hdrl[b"strl"]
    strl = {t: (b, n) for t, b, n in children(sb + 4, sb + sn)}
    strh = struct.unpack_from("<4s4sIHHIIIIII", data, strl[b"strh"][0])
    assert strh[9] == frames, strh
    dmlh = struct.unpack_from("<I", data, hdrl[b"odml"][0] + 4 + 8)[0]
    assert dmlh == frames, dmlh

    # idx1 of the first chunk: offsets from the movi list's type tag.
    mb = first[b"movi"][0]
    ib, inn = first[b"idx1"]
    idx1 = [struct.unpack_from("<4sIII", data, ib + 16 * i) for i in range(inn // 16)]
    assert [(mb + e[2] + 8, e[3]) for e in idx1] == per_riff[0], "idx1"
    assert all(e[:2] == (b"00db", 0x10) for e in idx1), "idx1 flags"

    # The super index and the standard indexes it names.
    xb, xn = strl[b"indx"]
    longs, sub, kind, used, cid = struct.unpack_from("<HBBI4s", data, xb)
    assert (longs, sub, kind, cid) == (4, 0, 0, b"00db") and used == len(riffs), (longs, kind, used)
    assert 24 + 16 * used <= xn
    for k in range(used):
        offset, size, duration = struct.unpack_from("<QII", data, xb + 24 + 16 * k)
        tag, body, n = chunk(offset)
        assert tag == b"ix00" and size == 8 + n and duration == len(per_riff[k]), (k, tag, size, duration)
        rb, rn = riffs[k][1][b"movi"]
        assert rb <= offset < rb + rn, ("ix00 outside its movi list", k)
        longs, sub, kind, count, cid, base = struct.unpack_from("<HBBI4sQ", data, body)
        assert (longs, sub, kind, cid) == (2, 0, 1, b"00db") and count == duration, (k, kind, count)
        entries = [struct.unpack_from("<II", data, body + 24 + 8 * i) for i in range(count)]
        assert [(base + o, s) for o, s in entries] == per_riff[k], ("ix00 entries", k)

    # Both read the whole file: at the same time, from the same cached pages.
    probe = subprocess.Popen(["ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0",
                              "-show_entries", "stream=nb_read_frames", "-of", "csv=p=0", path],
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    decode = subprocess.Popen(["ffmpeg", "-nostdin", "-v", "error", "-i", path, "-f", "null", "-"],
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    counted, probe_errors = probe.communicate()
    _, decode_errors = decode.communicate()
    assert probe.returncode == 0 and probe_errors == "", probe_errors
    assert int(counted.strip()) == frames, counted
    assert decode.returncode == 0 and decode_errors == "", decode_errors
    if colours:
        width, height = avih[8], avih[9]
        raw = subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-i", path, "-f", "rawvideo",
                              "-pix_fmt", "rgb24", "-"], capture_output=True, check=True).stdout
        size = width * height * 3
        assert len(raw) == frames * size, (len(raw), frames * size)
        for k in range(frames):
            expect = bytes(((7 * k) % 256, (13 * k) % 256, (29 * k) % 256)) * (width * height)
            assert raw[k * size:(k + 1) * size] == expect, ("frame", k)
    print("ok")


if __name__ == "__main__":
    main()
