#!/usr/bin/env python3
"""xml-seeds.py SEEDS REPRO: seeds for every target that reads XML, from the
reproducers of the XML step (REPRO/package-*.skpkg), the documents of
REPRO/mk_xml_amplifiers.py (places files and legends of each kind) and a
legend of undeclared entity references, each in the frame its target
expects. The generator's documents are written small,
so a short run still gets through them; the reproducers' members are cut to
their first 16 KiB, enough to reach what the step refuses in them."""
import io
import os
import re
import subprocess
import sys
import tempfile
import zipfile

# Each reproducer and its member that carries the fault.
REPRODUCERS = {"package-legend-attribute-defaults": "assets/precip.xml",
               "package-legend-namespace-then-deep": "assets/precip.xml",
               "package-info-30000-attributes": "Info.xml"}
AMPLIFIERS = [("places-defaults", [2000, 200]), ("places-attributes", [300]), ("places-prefix-deep", [300]),
              ("legend-defaults", [2000, 200]), ("legend-attributes", [300]), ("legend-prefix-deep", [300])]
CUT = 16 * 1024
# A legend of references to an entity nothing declares, let through by a
# declaration naming an external subset: past a legend's node budget, each
# reference a node of its own.
ENTITY_REFERENCES = (b'<?xml version="1.0"?>\n<!DOCTYPE colorCalc SYSTEM "colorCalc.dtd">\n'
                     b'<colorCalc colorCalcType="ColorClassCalculator"><outOfRangePolicy>0</outOfRangePolicy>'
                     b'<colorClasses>("":0:10:#0080C8FF)</colorClasses>' + b"&a;" * 2000 + b"</colorCalc>\n")


def zipped(members):
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in members:
            z.writestr(name, data)
    return out.getvalue()


def framed(doc, kind):
    """The document in the frame of each target but the package's."""
    return {
        "objects": doc,
        "var_types": doc,
        "layer_info": doc,
        "service_replies": bytes([kind % 4]) + doc,
        "settings": b"Window.Title\n" + doc,
        "place_names": b"X" + doc,
        "map_doc": doc,
        "base_data": zipped([("Info.xml", doc)]),
    }


def main():
    seeds, repro = sys.argv[1], sys.argv[2]
    generator = os.path.join(repro, "mk_xml_amplifiers.py")
    docs = []
    for name, member in REPRODUCERS.items():
        with zipfile.ZipFile(os.path.join(repro, name + ".skpkg")) as z:
            docs.append((name, z.read(member)[:CUT]))
    with tempfile.TemporaryDirectory() as tmp:
        for kind, args in AMPLIFIERS:
            out = os.path.join(tmp, kind + ".xml")
            subprocess.run([sys.executable, generator, kind, out] + [str(a) for a in args], check=True)
            with open(out, "rb") as f:
                docs.append((kind, f.read()))
    docs.append(("legend-entity-references", ENTITY_REFERENCES))
    for number, (name, doc) in enumerate(docs):
        for target, seed in framed(doc, number).items():
            os.makedirs(os.path.join(seeds, target), exist_ok=True)
            with open(os.path.join(seeds, target, "xml-" + name), "wb") as f:
                f.write(seed)
    # The package target: a reproducer package with its legend or its
    # description swapped for the generator's small documents.
    with zipfile.ZipFile(os.path.join(repro, "package-legend-attribute-defaults.skpkg")) as z:
        members = [(m, z.read(m)) for m in z.namelist()]
    info = dict(members)["Info.xml"]
    many = re.sub(rb"<skpkg ", b"<skpkg " + b"".join(b'a%d="" ' % k for k in range(300)), info, count=1)
    os.makedirs(os.path.join(seeds, "package"), exist_ok=True)
    for name, doc in docs:
        if not name.startswith("legend-"):
            continue
        package = zipped([(m, doc if m == "assets/precip.xml" else data) for m, data in members])
        with open(os.path.join(seeds, "package", "xml-" + name + ".skpkg"), "wb") as f:
            f.write(package)
    with open(os.path.join(seeds, "package", "xml-info-attributes.skpkg"), "wb") as f:
        f.write(zipped([(m, many if m == "Info.xml" else data) for m, data in members if m != "assets/precip.xml"]))


main()
