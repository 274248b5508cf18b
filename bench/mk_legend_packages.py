#!/usr/bin/env python3
"""mk_legend_packages.py OUT N KIND [BYTES]: writes a sound forecast package of N variables (v01 ... vN, a 4 x 4
grid of six months each) whose every variable carries a legend asset assets/vNN.xml, bzip2-compressed:

  bloated   a ten-class legend followed by empty <a b=''/> elements up to BYTES (by default 64 KiB,
            the most one asset may unpack to)
  sound     the ten-class legend alone
  classes   a sound legend of 1,024 classes (the most a legend may have), each labelled: about 48 KB
  entities  the ten-class legend below a document type naming an external subset, followed by
            references to an undeclared entity, &a;, up to BYTES
  comment   the ten-class legend followed by one comment up to BYTES: a few nodes, so the XML step
            lets it through, and every byte of it is read

Read by bench_legend_step --open, which opens it as the program does. Only the Python standard library."""
import struct, sys, zipfile

LEGEND = ('<?xml version="1.0" encoding="UTF-8"?>\n<colorCalc colorCalcType="ColorClassCalculator">'
          '<outOfRangePolicy>0</outOfRangePolicy><colorClasses>'
          + ",".join('("":%d.0000:%d.0000:#%02X80C8FF)' % (10 * i, 10 * (i + 1), 25 * i) for i in range(10))
          + '</colorClasses>')


def legend(kind, size):
    if kind == "sound":
        return (LEGEND + "</colorCalc>\n").encode()
    if kind == "classes":
        return ('<?xml version="1.0" encoding="UTF-8"?>\n<colorCalc colorCalcType="ColorClassCalculator">'
                '<outOfRangePolicy>0</outOfRangePolicy><colorClasses>'
                + ",".join('("class %04d":%.4f:%.4f:#%02X%02X80FF)' % (i, 1000 + i, 1001 + i, i % 256, i // 4)
                           for i in range(1024))
                + '</colorClasses></colorCalc>\n').encode()
    head, tail = LEGEND, "</colorCalc>\n"
    unit = "<a b=''/>"
    if kind == "entities":
        head = head.replace("\n", '\n<!DOCTYPE colorCalc SYSTEM "colorCalc.dtd">\n', 1)
        unit = "&a;"
    if kind == "comment":
        head, unit, tail = head + "<!--", "x", "-->" + tail
    n = (size - len(head) - len(tail)) // len(unit)
    return (head + unit * n + tail).encode()


def main():
    out, n, kind = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    names = ["v%02d" % (i + 1) for i in range(n)]
    data = legend(kind, int(sys.argv[4]) if len(sys.argv) > 4 else 64 * 1024)
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("Info.xml", '<?xml version="1.0" encoding="UTF-8"?>\n<skpkg code="NZ" name="New Zealand" '
                   'id="E2.201311" level="2" pubdate="2013-11-12">\n'
                   + "".join("  <var>%s</var>\n" % v for v in names) + "</skpkg>\n")
        for v in names:
            z.writestr(v + "/lats.dat", struct.pack("<4d", -34.0, -38.0, -42.0, -46.0))
            z.writestr(v + "/lons.dat", struct.pack("<4d", 166.0, 170.0, 174.0, 178.0))
            for m in range(1, 7):
                z.writestr("%s/%02d.dat" % (v, m), struct.pack("<16i", *[100 * m + k for k in range(16)]))
            z.writestr(zipfile.ZipInfo("assets/%s.xml" % v), data, compress_type=zipfile.ZIP_BZIP2)


main()
