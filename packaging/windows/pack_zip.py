#!/usr/bin/env python3
"""Packs the Windows release folder into its zip, the same bytes from the same files on every machine.

usage: pack_zip.py FOLDER ZIP

The entries are FOLDER's own name and everything below it, in sorted order (not the file system's), each
with the time SOURCE_DATE_EPOCH names (the last commit's when it is unset), written as UTC (a zip's DOS time
has no zone), and fixed Unix modes: 0755 for folders and programs, 0644 for the rest, whatever the umask
left on disk. No extra fields: no access or change times, no owners.
"""
import os
import subprocess
import sys
import time
import zipfile

DOS_EPOCH = 315532800  # 1980-01-01 00:00 UTC, the earliest time a zip entry can hold


def source_date_epoch(folder):
    value = os.environ.get('SOURCE_DATE_EPOCH')
    if value is None:
        value = subprocess.run(['git', '-C', os.path.dirname(os.path.abspath(__file__)), 'log', '-1',
                                '--format=%ct'], check=True, capture_output=True, text=True).stdout.strip()
    return max(int(value), DOS_EPOCH)


def entry(name, stamp, mode, is_dir):
    info = zipfile.ZipInfo(name + ('/' if is_dir else ''), date_time=time.gmtime(stamp)[:6])
    info.create_system = 3  # Unix, so that the modes below are read as Unix modes
    info.external_attr = ((0o040000 if is_dir else 0o100000) | mode) << 16
    if is_dir:
        info.external_attr |= 0x10  # MS-DOS directory flag
    info.compress_type = zipfile.ZIP_STORED if is_dir else zipfile.ZIP_DEFLATED
    return info


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__.split('\n\n')[1])
    folder, zip_path = sys.argv[1].rstrip('/'), sys.argv[2]
    stamp = source_date_epoch(folder)
    parent = os.path.dirname(folder)
    entries = []
    for root, dirs, files in os.walk(folder):
        for name in dirs + files:
            path = os.path.join(root, name)
            entries.append(os.path.relpath(path, parent))
    entries.append(os.path.basename(folder))
    with zipfile.ZipFile(zip_path + '.new', 'w') as archive:
        for name in sorted(entries):
            path = os.path.join(parent, name)
            if os.path.isdir(path):
                archive.writestr(entry(name, stamp, 0o755, True), b'')
            else:
                mode = 0o755 if name.endswith('.exe') else 0o644
                with open(path, 'rb') as source:
                    archive.writestr(entry(name, stamp, mode, False), source.read(), compresslevel=9)
    os.replace(zip_path + '.new', zip_path)


if __name__ == '__main__':
    main()
