#!/usr/bin/python3
"""Writes the damaged snapshot files kept in fuzz/regressions/snapshot_file,
each the smallest file that shows one fault a snapshot file reader must
survive; the table in tests/sim/snapshot_file_regressions_test.cpp says what
each must give. Run it in that folder:

    /usr/bin/python3 ../../make_snapshot_regressions.py old_format_chart6.mat

old_format_chart6.mat is a snapshot file of Brimlow chart 6 written before
snapshot files kept pending input; the files that change one of its
elements are written from it with scipy."""
import struct
import sys

import numpy as np
import scipy.io

miINT8, miUINT16, miINT32, miUINT32, miDOUBLE, miMATRIX = 1, 4, 5, 6, 9, 14
CELL, STRUCT, CHAR, DOUBLE = 1, 2, 4, 6


def element(kind, data, declared=None):
    """A data element: tag, data, padding to 8 bytes; `declared` overrides the size in the tag."""
    size = len(data) if declared is None else declared
    return struct.pack('<II', kind, size) + data + bytes(-len(data) % 8)


def small(kind, data):
    """A small data element: type and size in one word, at most four bytes of data."""
    return struct.pack('<HH', kind, len(data)) + data + bytes(4 - len(data))


def array(cls, dims, name, *parts):
    flags = element(miUINT32, struct.pack('<II', cls, 0))
    size = element(miINT32, struct.pack('<%di' % len(dims), *dims))
    return flags + size + element(miINT8, name) + b''.join(parts)


def mat_file(*variables):
    header = b'MATLAB 5.0 MAT-file, a damaged snapshot file kept as a test input'.ljust(116)
    return header + bytes(8) + struct.pack('<H', 0x0100) + b'IM' + b''.join(variables)


def variable(body, declared=None):
    return element(miMATRIX, body, declared)


def write(name, data):
    with open(name, 'wb') as f:
        f.write(data)


def field_names(names, length=32):
    return small(miINT32, struct.pack('<i', length)) + element(miINT8, b''.join(n.ljust(length, b'\0') for n in names))


def structural_files():
    # A cell of rank 0: its dimensions element holds no dimension.
    write('rank0_cell.mat', mat_file(variable(array(CELL, [], b'snapshot'))))
    # A char array of 100 characters that holds seven.
    write('char_over_read.mat', mat_file(variable(array(CHAR, [1, 100], b'snapshot',
                                                        element(miUINT16, 'Brimlow'.encode('utf-16-le'))))))
    # A struct whose field-name block (1000 names of 32 bytes) the file cuts after two names.
    names = small(miINT32, struct.pack('<i', 32)) + struct.pack('<II', miINT8, 32000) + b'machine'.ljust(64, b'\0')
    body = array(STRUCT, [1, 1], b'snapshot') + names
    write('struct_names_cut.mat', mat_file(variable(body, declared=len(body) + 32000 - 64)))
    # 30000 by 30000 doubles declared, one given.
    write('huge_double.mat', mat_file(variable(array(DOUBLE, [30000, 30000], b'snapshot',
                                                     element(miDOUBLE, struct.pack('<d', 6.0))))))
    # A struct of 10^7 elements of one field, none given.
    write('huge_struct.mat', mat_file(variable(array(STRUCT, [10000000, 1], b'snapshot', field_names([b'machine'])))))
    # A struct of 100000 by 100000 elements without fields.
    write('huge_empty_struct.mat', mat_file(variable(array(STRUCT, [100000, 100000], b'snapshot', field_names([])))))
    # Dimensions whose product overflows 64 bits to 0.
    write('size_overflow.mat', mat_file(variable(array(DOUBLE, [65536, 65536, 65536, 65536], b'snapshot',
                                                       element(miDOUBLE, b'')))))


def changed_files(good):
    def changed(name, field, value, text=None):
        snapshot = scipy.io.loadmat(good)['snapshot']
        snapshot[field][0, 0] = value
        scipy.io.savemat(name, {'snapshot': snapshot})
        if text:  # scipy writes a zero byte in a text as a space; put it back
            with open(name, 'rb') as f:
                data = f.read()
            write(name, data.replace(text.replace(b'\0', b' '), text))
    # A chart number that is three numbers, the first of them the block's.
    changed('chart_not_scalar.mat', 'chart', np.array([[6.0, 99.0, -1.0]]))
    # The block's machine name, then a zero byte and more text.
    changed('machine_with_zero.mat', 'machine', np.array(['Brimlow\0xyz']), b'Brimlow\0xyz')


if __name__ == '__main__':
    structural_files()
    changed_files(sys.argv[1])
