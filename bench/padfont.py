#!/usr/bin/python3
"""Writes a copy of a TrueType font padded to a given size with a table that no program reads.

    padfont.py SOURCE DESTINATION BYTES

The glyphs and every other table stay as they are, so the padded font draws exactly like the
source; only the file is larger, as a CJK or emoji font is.
"""
import sys

from fontTools.ttLib import TTFont
from fontTools.ttLib.tables.DefaultTable import DefaultTable


def main():
    source, destination, size = sys.argv[1], sys.argv[2], int(sys.argv[3])
    font = TTFont(source)
    padding = DefaultTable("zPad")
    padding.data = b""
    font["zPad"] = padding
    font.save(destination)
    # The table directory and the tables are now written once; the padding takes the rest.
    with open(destination, "rb") as written:
        unpadded = len(written.read())
    font = TTFont(source)
    padding = DefaultTable("zPad")
    padding.data = bytes(max(size - unpadded, 0))
    font["zPad"] = padding
    font.save(destination)


if __name__ == "__main__":
    main()
