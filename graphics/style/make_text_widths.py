#!/usr/bin/python3
"""Writes graphics/style/text_widths.h: the advance widths (1/1000 em) of the
single-byte characters 32-255 (Windows-1252) in the twelve faces that stand
for Helvetica, Times and Courier, taken from the AFM files of Debian's
fonts-urw-base35 and named through the Adobe Glyph List of Debian's aglfn.

    /usr/bin/python3 graphics/style/make_text_widths.py

A byte that Windows-1252 leaves undefined, or whose glyph a face lacks, gets
the face's .notdef width.
"""
import os

AFM_DIR = "/usr/share/fonts/type1/urw-base35"
GLYPH_LIST = "/usr/share/aglfn/glyphlist.txt"
FAMILIES = [
    ("Helvetica", ["NimbusSans-Regular", "NimbusSans-Bold", "NimbusSans-Italic", "NimbusSans-BoldItalic"]),
    ("Times", ["NimbusRoman-Regular", "NimbusRoman-Bold", "NimbusRoman-Italic", "NimbusRoman-BoldItalic"]),
    ("Courier", ["NimbusMonoPS-Regular", "NimbusMonoPS-Bold", "NimbusMonoPS-Italic", "NimbusMonoPS-BoldItalic"]),
]
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "text_widths.h")


def glyph_names():
    names = {}
    with open(GLYPH_LIST) as f:
        for line in f:
            if line.startswith("#") or ";" not in line:
                continue
            name, codes = line.strip().split(";")
            codes = codes.split()
            if len(codes) == 1:
                names.setdefault(int(codes[0], 16), []).append(name)
    return names


def afm_widths(font):
    widths = {}
    with open(os.path.join(AFM_DIR, font + ".afm"), encoding="latin-1") as f:
        for line in f:
            if not line.startswith("C "):
                continue
            fields = dict(item.strip().split(" ", 1) for item in line.split(";") if item.strip())
            widths[fields["N"]] = int(float(fields["WX"]))
    return widths


def face_table(font, names):
    widths = afm_widths(font)
    notdef = widths[".notdef"]
    row = []
    for byte in range(32, 256):
        try:
            code = bytes([byte]).decode("cp1252")
        except UnicodeDecodeError:
            row.append(notdef)
            continue
        candidates = names.get(ord(code), []) + ["uni%04X" % ord(code)]
        row.append(next((widths[n] for n in candidates if n in widths), notdef))
    return row


def main():
    names = glyph_names()
    lines = ["// Written by make_text_widths.py from the AFM files of fonts-urw-base35: do not edit.",
             "// Advance widths in 1/1000 em of the bytes 32-255 (Windows-1252), by family",
             "// (Helvetica, Times, Courier) and style (regular, bold, italic, bold italic).",
             "#pragma once", "#include <cstdint>", "",
             "inline constexpr uint16_t kTextWidths[3][4][224] = {"]
    for family, fonts in FAMILIES:
        lines.append("    {  // %s" % family)
        for font in fonts:
            row = face_table(font, names)
            lines.append("        {  // %s" % font)
            for i in range(0, 224, 16):
                lines.append("            " + ", ".join("%d" % w for w in row[i:i + 16]) + ",")
            lines.append("        },")
        lines.append("    },")
    lines.append("};")
    with open(OUT, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
