#!/usr/bin/env python3
"""mk_legend_packages.py OUT N KIND [SIZE]: writes a forecast package of N variables (v01 ... vN, a 4 x 4 grid
of six months each) whose every variable carries a legend asset assets/vNN.xml, bzip2-compressed.

Sound legends (SIZE: the characters of each label or name, by default 100):

  sound     a ten-class legend
  classes   1,024 classes (the most a legend may have), labels of Latin letters
  cjk       1,024 classes, labels of CJK ideographs (three bytes each in UTF-8)
  wide      1,024 classes, labels of ideographs outside the Basic Multilingual Plane (four bytes each,
            the most a character takes): with SIZE 256 the largest legend a package may carry
  references 1,024 classes, labels of CJK ideographs and ampersands each written as a character
            reference ("&#x4E2D;", "&amp;")
  palette   a palette of 1,024 named colours, with every optional element
  gradient  a gradient of 1,024 stops with every optional element, its colours a wide spread

Hostile legends (SIZE: the bytes each legend unpacks to, by default 1.25 MiB, the most one may):

  bloated   a ten-class legend followed by empty <a b=''/> elements
  entities  the ten-class legend below a document type naming an external subset, followed by
            references to an undeclared entity, &a;
  comment   the ten-class legend followed by one comment: a few nodes, so the XML step lets it
            through, and every byte of it is read

Read by bench_legend_step --open, which opens it as the program does. Only the Python standard library."""
import struct, sys, zipfile

HEAD = '<?xml version="1.0" encoding="UTF-8"?>\n'
ENTRIES = 1024
LEGEND = (HEAD + '<colorCalc colorCalcType="ColorClassCalculator">'
          '<outOfRangePolicy>0</outOfRangePolicy><colorClasses>'
          + ",".join('("":%d.0000:%d.0000:#%02X80C8FF)' % (10 * i, 10 * (i + 1), 25 * i) for i in range(10))
          + '</colorClasses>')
ALPHABETS = {
    "classes": "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ",
    "cjk": "".join(chr(0x4E00 + 37 * i) for i in range(64)),
    "wide": "".join(chr(0x20000 + 37 * i) for i in range(64)),
    "palette": "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ",
}


def label(kind, i, size):
    # One text told apart by its entry's number, as a legend's labels are: a package of them packs small.
    if kind == "references":
        text = label("cjk", i, size)
        return text[:5] + "".join("&amp;" if k % 8 == 7 else "&#x%X;" % ord(c) for k, c in enumerate(text[5:]))
    alphabet = ALPHABETS[kind]
    number = "%04d " % i
    return number + "".join(alphabet[k % len(alphabet)] for k in range(size - len(number)))


def colour(i):
    # A wide spread: each stretch between stops changes every channel.
    return "#%02X%02X%02X%02X" % ((i * 97) % 256, (i * 57 + 128) % 256, (i * 31 + 64) % 256, 255 - i % 64)


def sound(kind, size):
    if kind == "sound":
        return LEGEND + "</colorCalc>\n"
    if kind in ("classes", "cjk", "wide", "references"):
        return (HEAD + '<colorCalc colorCalcType="ColorClassCalculator"><outOfRangePolicy>0</outOfRangePolicy>'
                '<colorClasses>'
                + ",".join('("%s":%.4f:%.4f:%s)' % (label(kind, i, size), 1000 + i, 1001 + i, colour(i))
                           for i in range(ENTRIES))
                + '</colorClasses></colorCalc>\n')
    if kind == "palette":
        return (HEAD + '<colorCalc colorCalcType="BasicPaletteColorCalculator">'
                '<reserveFirstColorForNoData>true</reserveFirstColorForNoData><colorKey>'
                + ",".join('("%s":%s)' % (label(kind, i, size), colour(i)) for i in range(ENTRIES))
                + '</colorKey><minVal>0.00000</minVal><maxVal>1023.00000</maxVal></colorCalc>\n')
    if kind == "gradient":
        return (HEAD + '<colorCalc colorCalcType="GradientColorCalculator"><defaultColor>#00000000</defaultColor>'
                '<gradient>'
                + ",".join('(%.4f:%s)' % (i / (ENTRIES - 1), colour(i)) for i in range(ENTRIES))
                + '</gradient><minVal>-50.00000</minVal><maxVal>50.00000</maxVal></colorCalc>\n')
    return None


def hostile(kind, size):
    head, tail = LEGEND, "</colorCalc>\n"
    unit = "<a b=''/>"
    if kind == "entities":
        head = head.replace("\n", '\n<!DOCTYPE colorCalc SYSTEM "colorCalc.dtd">\n', 1)
        unit = "&a;"
    elif kind == "comment":
        head, unit, tail = head + "<!--", "x", "-->" + tail
    elif kind != "bloated":
        sys.exit("unknown kind " + kind)
    n = (size - len(head) - len(tail)) // len(unit)
    return head + unit * n + tail


def main():
    out, n, kind = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    size = int(sys.argv[4]) if len(sys.argv) > 4 else None
    text = sound(kind, size or 100)
    data = (text if text is not None else hostile(kind, size or 1280 * 1024)).encode()
    # Sound legends as zip tools store members; hostile ones in bzip2, which packs a long run of one
    # text into the fewest bytes.
    method = zipfile.ZIP_DEFLATED if text is not None else zipfile.ZIP_BZIP2
    names = ["v%02d" % (i + 1) for i in range(n)]
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("Info.xml", HEAD + '<skpkg code="NZ" name="New Zealand" '
                   'id="E2.201311" level="2" pubdate="2013-11-12">\n'
                   + "".join("  <var>%s</var>\n" % v for v in names) + "</skpkg>\n")
        for v in names:
            z.writestr(v + "/lats.dat", struct.pack("<4d", -34.0, -38.0, -42.0, -46.0))
            z.writestr(v + "/lons.dat", struct.pack("<4d", 166.0, 170.0, 174.0, 178.0))
            for m in range(1, 7):
                z.writestr("%s/%02d.dat" % (v, m), struct.pack("<16i", *[100 * m + k for k in range(16)]))
            z.writestr(zipfile.ZipInfo("assets/%s.xml" % v), data, compress_type=method)


main()
