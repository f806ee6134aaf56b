"""What the python tests of the link library share: the library loaded
through ctypes, and std::string as the plain forms take and give it."""
import ctypes


class StdString(ctypes.Structure):
    """A std::string of libstdc++ as a C++ caller of the plain forms holds it:
    data pointer, length, then the 16-byte local buffer (or the capacity)."""
    _fields_ = [('data', ctypes.c_void_p), ('length', ctypes.c_size_t), ('local', ctypes.c_char * 16)]

    @classmethod
    def of(cls, value):
        s = cls()
        s.keep = ctypes.create_string_buffer(value, len(value) + 1)
        if len(value) < 16:
            ctypes.memmove(ctypes.addressof(s) + cls.local.offset, value + b'\0', len(value) + 1)
            s.data = ctypes.addressof(s) + cls.local.offset
        else:
            s.data = ctypes.addressof(s.keep)
            ctypes.c_size_t.from_address(ctypes.addressof(s) + cls.local.offset).value = len(value)
        s.length = len(value)
        return s

    def value(self):
        return ctypes.string_at(self.data, self.length)


def load_library(path):
    """The library with the result types of its exports: bool for the plain
    forms, int (BOOL) for the "2" forms."""
    lib = ctypes.CDLL(path)
    for name in PLAIN + [n + '2' for n in TWO]:
        getattr(lib, name).restype = ctypes.c_int if name.endswith('2') else ctypes.c_bool
    return lib


def plain(text):
    """A text argument of a plain form (passed by value: by address here)."""
    return ctypes.byref(StdString.of(text))


# The operations, and those of them that also have a "2" form.
PLAIN = '''ReadData ReadDataAdd WriteDataAll WriteData ChangeData DeleteData ReadDrawSetting WriteDrawSetting
ReadDataSetting WriteDataSetting GetNumberOfData GetDataName SetDataName SetDataGroupIndex AddGroupData
SetGroupDataName GetGroupDataName SetGroupDataDrawFlg DeleteGroupData SetGroupDataCurrentIndex
GetGroupDataCurrentIndex WriteImage WriteSelectMarkerData WriteAnimationVideo'''.split()
TWO = [n for n in PLAIN if n not in ('GetDataName', 'SetDataName')]
