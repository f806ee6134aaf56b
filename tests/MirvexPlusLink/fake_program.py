"""A stand-in for the running program, for the tests of the link library.

Run under a copy of the python interpreter named like the program, so that the
library finds it by its executable name. It listens where the program would
($XDG_RUNTIME_DIR/MirvexPlus/link.<pid>.sock), writes every request it gets
as one JSON line to the log file given as its argument, and answers:
- ok 0 for the parameter 99, else ok 1;
- "name-<param>" as the text of the name requests (51, 63), "abcdefghij" for
  the parameter 5;
- 7 for the data count (50), 3 for the current group (71).
The packet layout is written here from the protocol's description, not
taken from the library's code."""
import json
import os
import socket
import struct
import sys

HEADER = struct.Struct('<IiI')      # magic, command, byte count
REQUEST = struct.Struct('<Ii256s')  # mapping handle, param, text
MAGIC = 0x4B4C584D


def reply_block(command, param):
    ok = 0 if param == 99 else 1
    text = b''
    if command in (51, 63):
        text = b'abcdefghij' if param == 5 else b'name-%d' % param
    ints = [0] * 10
    if command == 50:
        ints[0] = 7
    elif command == 71:
        ints[0] = 3
    block = bytearray(384)
    block[0] = ok
    block[1:1 + len(text)] = text
    struct.pack_into('<10i', block, 260, *ints)
    return bytes(block)


def main():
    log_path = sys.argv[1]
    folder = os.path.join(os.environ['XDG_RUNTIME_DIR'], 'MirvexPlus')
    os.makedirs(folder, mode=0o700, exist_ok=True)
    path = os.path.join(folder, 'link.%d.sock' % os.getpid())
    server = socket.socket(socket.AF_UNIX, socket.SOCK_SEQPACKET)
    server.bind(path)
    server.listen(8)
    with open(log_path + '.ready', 'w') as ready:
        ready.write(path)
    while True:
        conn, _ = server.accept()
        with conn:
            packet = conn.recv(2048)
            if len(packet) != HEADER.size + REQUEST.size:
                continue
            magic, command, count = HEADER.unpack_from(packet)
            _, param, text = REQUEST.unpack_from(packet, HEADER.size)
            with open(log_path, 'a') as log:
                log.write(json.dumps({'magic': magic, 'command': command, 'count': count, 'param': param,
                                      'text': text.split(b'\0', 1)[0].decode('utf-8', 'replace'),
                                      'raw': text.hex()}) + '\n')
            conn.send(HEADER.pack(MAGIC, command, 384) + reply_block(command, param))


if __name__ == '__main__':
    main()
