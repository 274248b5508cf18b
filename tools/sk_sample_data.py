#!/usr/bin/env python3
"""Writes sample data for the tests, the benchmark and the demo.

Everything is made from the file formats the forecast library reads, on a
real latitude/longitude grid of New Zealand, with smooth fields that look
like weather (wet west coast of the South Island, warmer north, seasonal
cycle of the southern hemisphere):

  OUT/forecasts/NZ_E2.201311.skpkg   forecast package (precip, t2m, tmax)
  OUT/forecasts/NZ_E1.201311.skpkg   an earlier issue
  OUT/forecasts/NZ_E3.201310.skpkg   an earlier month
  OUT/base/NZ.zip                    base-data package of the country
  OUT/base/NZ/...                    the same, unpacked (for inspection)
  OUT/sktypes.xml                    forecast variable types
  OUT/manifest.json                  what was written, value by value

With --natural-earth (a folder, or "auto" for Debian's libmagics++-data
shapefiles in /usr/share/magics), the land mask of the grids, the base
data's coastline and the town pins come from the Natural Earth land (1:10m)
and populated-places shapefiles; without it, or when they are missing, from
the coarse outlines below (the tests use those).

Only the Python standard library is used.
"""

import argparse
import bisect
import json
import math
import os
import random
import struct
import zipfile

COUNTRY_CODE = "NZ"
COUNTRY_NAME = "New Zealand"
BASE_VERSION = 3
NODATA = -9999

# Coastline rings (longitude, latitude), clockwise as shapefiles want outer
# rings.  Coarse, but recognisably the country.
NORTH_ISLAND = [
    (172.68, -34.43), (173.02, -34.41), (173.90, -35.00), (174.15, -35.20),
    (174.60, -35.85), (174.80, -36.40), (174.90, -36.85), (175.50, -36.50),
    (175.90, -37.20), (176.20, -37.65), (176.99, -37.95), (178.00, -37.55),
    (178.55, -37.69), (178.30, -38.50), (177.90, -39.08), (176.92, -39.49),
    (176.60, -40.40), (176.00, -41.00), (175.29, -41.61), (174.78, -41.32),
    (175.00, -40.80), (175.05, -39.93), (174.50, -39.80), (173.75, -39.28),
    (174.07, -38.95), (174.70, -38.10), (174.70, -37.40), (174.45, -36.95),
    (174.20, -36.40), (173.38, -35.52), (172.70, -34.60), (172.68, -34.43),
]
SOUTH_ISLAND = [
    (172.70, -40.50), (173.00, -40.80), (173.28, -41.20), (174.00, -40.90),
    (174.30, -41.20), (174.27, -41.73), (173.68, -42.40), (173.00, -43.00),
    (173.10, -43.80), (172.30, -43.90), (171.25, -44.40), (170.97, -45.10),
    (170.60, -45.90), (169.70, -46.50), (168.33, -46.60), (167.50, -46.20),
    (166.50, -45.75), (166.90, -45.00), (167.90, -44.30), (168.80, -43.90),
    (170.00, -43.30), (171.20, -42.45), (171.55, -41.75), (172.10, -40.85),
    (172.60, -40.55), (172.70, -40.50),
]
STEWART_ISLAND = [
    (167.50, -46.70), (168.20, -46.85), (168.10, -47.25), (167.50, -47.20),
    (167.50, -46.70),
]
ISLANDS = [("North Island", [NORTH_ISLAND]),
           ("South Island", [SOUTH_ISLAND]),
           ("Stewart Island", [STEWART_ISLAND])]
ISLAND_AREAS_KM2 = [113729, 150437, 1746]
COAST_SOURCE = "outlines"

TOWNS = [
    ("Auckland", 174.76, -36.85, 1657000), ("Wellington", 174.78, -41.29, 215000),
    ("Christchurch", 172.64, -43.53, 389000), ("Hamilton", 175.28, -37.79, 179000),
    ("Tauranga", 176.17, -37.69, 158000), ("Dunedin", 170.50, -45.87, 134000),
    ("Napier", 176.91, -39.49, 66000), ("Nelson", 173.28, -41.27, 54000),
    ("Invercargill", 168.35, -46.41, 57000), ("Queenstown", 168.66, -45.03, 29000),
    ("Gisborne", 178.02, -38.66, 38000), ("New Plymouth", 174.08, -39.06, 59000),
    ("Whangarei", 174.32, -35.73, 56000), ("Greymouth", 171.21, -42.45, 8000),
    ("Timaru", 171.25, -44.40, 29000), ("Rotorua", 176.25, -38.14, 58000),
    ("Palmerston North", 175.61, -40.35, 82000), ("Blenheim", 173.96, -41.51, 29000),
]
PEAKS = [("Aoraki / Mount Cook", 170.142, -43.595), ("Ruapehu", 175.57, -39.28),
         ("Taranaki", 174.06, -39.30), ("Tapuae-o-Uenuku", 173.67, -41.99)]

WGS84_PRJ = ('GEOGCS["GCS_WGS_1984",DATUM["D_WGS_1984",SPHEROID["WGS_1984",'
             '6378137.0,298.257223563]],PRIMEM["Greenwich",0.0],'
             'UNIT["Degree",0.0174532925199433]]')
NZTM_PRJ = ('PROJCS["NZGD2000_New_Zealand_Transverse_Mercator_2000",'
            'GEOGCS["GCS_NZGD_2000",DATUM["D_NZGD_2000",SPHEROID["GRS_1980",'
            '6378137.0,298.257222101]],PRIMEM["Greenwich",0.0],'
            'UNIT["Degree",0.0174532925199433]],PROJECTION["Transverse_Mercator"],'
            'PARAMETER["False_Easting",1600000.0],PARAMETER["False_Northing",10000000.0],'
            'PARAMETER["Central_Meridian",173.0],PARAMETER["Scale_Factor",0.9996],'
            'PARAMETER["Latitude_Of_Origin",0.0],UNIT["Meter",1.0]]')


# --------------------------------------------------------------------------
# Geometry


def point_in_ring(x, y, ring):
    inside = False
    j = len(ring) - 1
    for i in range(len(ring)):
        xi, yi = ring[i]
        xj, yj = ring[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            inside = not inside
        j = i
    return inside


def on_land(lon, lat):
    return land_rows([lat], [lon])[0][0]


def land_rows(lats, lons):
    """The land mask of a grid, row by row (even-odd over every ring).

    Each row's crossings with the rings are found once and every cell is
    tested against them, which gives the same answer as point_in_ring for
    each cell at a fraction of the cost with detailed coastlines."""
    edges = []
    for _, rings in ISLANDS:
        for ring in rings:
            j = len(ring) - 1
            for i in range(len(ring)):
                edges.append((ring[i], ring[j]))
                j = i
    mask = []
    for y in lats:
        xs = []
        for (xi, yi), (xj, yj) in edges:
            if (yi > y) != (yj > y):
                xs.append((xj - xi) * (y - yi) / (yj - yi) + xi)
        xs.sort()
        # Inside when an odd number of crossings lies right of the point.
        mask.append([(len(xs) - bisect.bisect_right(xs, x)) % 2 == 1 for x in lons])
    return mask


# --------------------------------------------------------------------------
# Natural Earth (optional)

NATURAL_EARTH_FOLDERS = ["/usr/share/magics/10m"]
NZ_BOX = (166.0, -47.5, 179.0, -34.0)
MAX_NATURAL_EARTH_TOWNS = 20


def read_dbf_rows(path, wanted):
    """The named character and numeric columns of a dBASE table."""
    with open(path, "rb") as f:
        data = f.read()
    count, header_len, record_len = struct.unpack("<IHH", data[4:12])
    fields, pos, offset = [], 32, 1
    while data[pos] != 0x0D:
        name = data[pos:pos + 11].split(b"\0")[0].decode("ascii").lower()
        kind, length = chr(data[pos + 11]), data[pos + 16]
        fields.append((name, kind, offset, length))
        offset += length
        pos += 32
    rows = []
    for r in range(count):
        base = header_len + r * record_len
        row = {}
        for name, kind, off, length in fields:
            if name not in wanted:
                continue
            text = data[base + off:base + off + length].decode("utf-8", "replace").strip()
            row[name] = float(text) if kind in "NF" and text else text
        rows.append(row)
    return rows


def read_polygons_in(path, box):
    """Polygon records of a shapefile whose bounds meet box, as ring lists."""
    with open(path, "rb") as f:
        data = f.read()
    records, pos = [], 100
    while pos + 8 <= len(data):
        length = struct.unpack(">i", data[pos + 4:pos + 8])[0] * 2
        body = data[pos + 8:pos + 8 + length]
        pos += 8 + length
        if len(body) < 44 or struct.unpack("<i", body[:4])[0] != 5:
            continue
        x0, y0, x1, y1 = struct.unpack("<4d", body[4:36])
        if x1 < box[0] or x0 > box[2] or y1 < box[1] or y0 > box[3]:
            continue
        n_parts, n_points = struct.unpack("<2i", body[36:44])
        parts = list(struct.unpack("<%di" % n_parts, body[44:44 + 4 * n_parts])) + [n_points]
        flat = struct.unpack("<%dd" % (2 * n_points), body[44 + 4 * n_parts:44 + 4 * n_parts + 16 * n_points])
        points = list(zip(flat[0::2], flat[1::2]))
        records.append([points[parts[k]:parts[k + 1]] for k in range(n_parts)])
    return records


def ring_area(ring):
    return abs(sum(x0 * y1 - x1 * y0 for (x0, y0), (x1, y1) in zip(ring, ring[1:]))) / 2


def use_natural_earth(where):
    """Replaces ISLANDS and TOWNS with Natural Earth's land and towns of the
    country; returns False (leaving the outlines) when the files are missing."""
    global ISLANDS, TOWNS
    folders = NATURAL_EARTH_FOLDERS if where == "auto" else [where]
    for folder in folders:
        land = os.path.join(folder, "ne_10m_land.shp")
        places = os.path.join(folder, "ne_10m_populated_places_simple")
        if os.path.exists(land) and os.path.exists(places + ".shp") and os.path.exists(places + ".dbf"):
            break
    else:
        return False
    polygons = read_polygons_in(land, NZ_BOX)
    # The land file holds whole land masses; keep what lies inside the box.
    polygons = [rings for rings in polygons
                if all(NZ_BOX[0] <= x <= NZ_BOX[2] and NZ_BOX[1] <= y <= NZ_BOX[3]
                       for ring in rings for x, y in ring)]
    if not polygons:
        return False
    polygons.sort(key=lambda rings: -ring_area(rings[0]))
    names = ["South Island", "North Island", "Stewart Island"]
    ISLANDS = [(names[k] if k < len(names) else "Island %d" % (k + 1), rings)
               for k, rings in enumerate(polygons)]
    rows = read_dbf_rows(places + ".dbf", {"name", "adm0name", "pop_max"})
    with open(places + ".shp", "rb") as f:
        shp = f.read()
    towns, pos, index = [], 100, 0
    while pos + 8 <= len(shp) and index < len(rows):
        length = struct.unpack(">i", shp[pos + 4:pos + 8])[0] * 2
        body = shp[pos + 8:pos + 8 + length]
        pos += 8 + length
        row = rows[index]
        index += 1
        if struct.unpack("<i", body[:4])[0] != 1 or row.get("adm0name") != COUNTRY_NAME:
            continue
        lon, lat = struct.unpack("<2d", body[4:20])
        if NZ_BOX[0] <= lon <= NZ_BOX[2] and NZ_BOX[1] <= lat <= NZ_BOX[3]:
            towns.append((row["name"], round(lon, 4), round(lat, 4), int(row.get("pop_max") or 0)))
    if towns:
        # The largest towns only: more pins than these crowd the country.
        towns.sort(key=lambda t: -t[3])
        TOWNS = towns[:MAX_NATURAL_EARTH_TOWNS]
    return True


def nztm_from_latlon(lat, lon):
    """Transverse Mercator on GRS80 with the NZTM2000 parameters."""
    a = 6378137.0
    f = 1 / 298.257222101
    k0 = 0.9996
    lon0 = math.radians(173.0)
    fe, fn = 1600000.0, 10000000.0
    e2 = f * (2 - f)
    ep2 = e2 / (1 - e2)
    phi = math.radians(lat)
    lam = math.radians(lon)
    n = a / math.sqrt(1 - e2 * math.sin(phi) ** 2)
    t = math.tan(phi) ** 2
    c = ep2 * math.cos(phi) ** 2
    aa = (lam - lon0) * math.cos(phi)
    m = a * ((1 - e2 / 4 - 3 * e2 ** 2 / 64 - 5 * e2 ** 3 / 256) * phi
             - (3 * e2 / 8 + 3 * e2 ** 2 / 32 + 45 * e2 ** 3 / 1024) * math.sin(2 * phi)
             + (15 * e2 ** 2 / 256 + 45 * e2 ** 3 / 1024) * math.sin(4 * phi)
             - (35 * e2 ** 3 / 3072) * math.sin(6 * phi))
    x = k0 * n * (aa + (1 - t + c) * aa ** 3 / 6
                  + (5 - 18 * t + t ** 2 + 72 * c - 58 * ep2) * aa ** 5 / 120)
    y = k0 * (m + n * math.tan(phi) * (aa ** 2 / 2 + (5 - t + 9 * c + 4 * c ** 2) * aa ** 4 / 24
                                        + (61 - 58 * t + t ** 2 + 600 * c - 330 * ep2) * aa ** 6 / 720))
    return fe + x, fn + y


# --------------------------------------------------------------------------
# Fields


def elevation(lon, lat):
    """A rough terrain: the Southern Alps, the central plateau, Taranaki."""
    # Distance from the line of the Alps (Fiordland to Kaikoura).
    ax, ay, bx, by = 167.6, -45.4, 173.6, -41.9
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((lon - ax) * dx + (lat - ay) * dy) / (dx * dx + dy * dy)))
    d = math.hypot(lon - (ax + t * dx), lat - (ay + t * dy))
    h = 2400.0 * math.exp(-(d / 0.45) ** 2) * (0.6 + 0.4 * math.sin(math.pi * t))
    h += 1300.0 * math.exp(-((lon - 175.7) ** 2 + (lat + 39.2) ** 2) / 0.35)
    h += 1800.0 * math.exp(-((lon - 174.06) ** 2 + (lat + 39.30) ** 2) / 0.01)
    h += 150.0 + 80.0 * math.sin(lon * 3.1) * math.cos(lat * 2.3)
    return max(h, 5.0)


class Noise:
    """Smooth pseudo-random field: a few seeded waves."""

    def __init__(self, seed, scale):
        rnd = random.Random(seed)
        self.waves = [(rnd.uniform(0.4, 1.6), rnd.uniform(0.4, 1.6),
                       rnd.uniform(0, 2 * math.pi), rnd.uniform(0.3, 1.0))
                      for _ in range(5)]
        self.scale = scale

    def __call__(self, lon, lat):
        s = sum(w * math.sin(kx * lon + ky * lat + p) for kx, ky, p, w in self.waves)
        return self.scale * s / 2.5


def precip_normal(lon, lat, month):
    """Monthly rainfall in mm: very wet on the West Coast, dry in the east."""
    ax, ay, bx, by = 167.6, -45.4, 173.6, -41.9
    # Signed distance west of the Alps line (positive to the north-west).
    nx, ny = -(by - ay), (bx - ax)
    norm = math.hypot(nx, ny)
    side = ((lon - ax) * nx + (lat - ay) * ny) / norm
    west = 1.0 / (1.0 + math.exp(-side / 0.12))
    south_island = 1.0 if lat < -40.4 else 0.35
    wet = 90.0 + 380.0 * west * south_island * math.exp(-max(0.0, side) / 0.9)
    # Winter maximum in the north.
    season = 1.0 + 0.25 * math.cos(2 * math.pi * (month - 7) / 12) * (1.0 if lat > -40 else 0.3)
    return wet * season


def t2m_normal(lon, lat, month):
    """Monthly mean temperature in degrees C; January is summer."""
    base = 16.5 - 0.75 * (-34.5 - lat)
    season = 4.5 * math.cos(2 * math.pi * (month - 1.5) / 12)
    return base + season - 0.0055 * elevation(lon, lat) + 0.8 * math.cos(lon - 174)


def tmax_normal(lon, lat, month):
    return t2m_normal(lon, lat, month) + 5.0 + 1.2 * math.cos(2 * math.pi * (month - 1) / 12)


FIELDS = {"precip": precip_normal, "t2m": t2m_normal, "tmax": tmax_normal}


def anomaly(var, seed, step):
    noise = Noise(seed * 31 + step * 7 + len(var), 1.0)
    if var == "precip":
        return lambda lon, lat, v: v * (1.0 + 0.35 * noise(lon, lat))
    return lambda lon, lat, v: v + 1.6 * noise(lon, lat)


def grid_axes(res):
    n_lat = int(round((47.5 - 34.0) / res)) + 1
    n_lon = int(round((179.0 - 166.0) / res)) + 1
    lats = [round(-34.0 - i * res, 6) for i in range(n_lat)]  # north to south
    lons = [round(166.0 + j * res, 6) for j in range(n_lon)]
    return lats, lons


def scaled(v):
    # Value times 100, halves to the even neighbour (Python's round does that).
    return int(round(v * 100.0))


def month_grid(var, lats, lons, mask, month, anomaly_fn):
    values = []
    fn = FIELDS[var]
    for i, lat in enumerate(lats):
        for j, lon in enumerate(lons):
            if not mask[i][j]:
                values.append(NODATA)
                continue
            v = fn(lon, lat, month)
            if anomaly_fn is not None:
                v = anomaly_fn(lon, lat, v)
            values.append(scaled(v))
    return values


# --------------------------------------------------------------------------
# Packages


def ints_le(values):
    return struct.pack("<%di" % len(values), *values)


def doubles_le(values):
    return struct.pack("<%dd" % len(values), *values)


def info_xml(code, name, fid, level, pubdate, variables):
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             '<skpkg code="%s" name="%s" id="%s" level="%d" pubdate="%s">' % (
                 code, name, fid, level, pubdate)]
    lines += ["  <var>%s</var>" % v for v in variables]
    lines.append("</skpkg>")
    return "\n".join(lines) + "\n"


def next_month(year, month):
    """The month after (year, month), rolling over into the next year."""
    return (year + 1, 1) if month == 12 else (year, month + 1)


def first_data_month(fid):
    return next_month(int(fid[3:7]), int(fid[7:9]))


def write_package(path, fid, level, pubdate, months_by_var, res, seed, sep="/"):
    """Writes one package; returns its manifest entry."""
    lats, lons = grid_axes(res)
    mask = land_rows(lats, lons)
    clm = fid.lower() == "clm"
    entry = {"path": path, "id": fid, "level": level, "pubdate": pubdate,
             "code": COUNTRY_CODE, "name": COUNTRY_NAME, "vars": {},
             "varorder": list(months_by_var)}
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("Info.xml", info_xml(COUNTRY_CODE, COUNTRY_NAME, fid, level, pubdate,
                                        list(months_by_var)))
        for var, count in months_by_var.items():
            z.writestr(var + sep + "lats.dat", doubles_le(lats))
            z.writestr(var + sep + "lons.dat", doubles_le(lons))
            files = []
            if clm:
                calendar = list(range(1, count + 1))
            else:
                y, m = first_data_month(fid)
                calendar = []
                for _ in range(count):
                    calendar.append(m)
                    y, m = next_month(y, m)
            for number, month in enumerate(calendar, start=1):
                anomaly_fn = None if clm else anomaly(var, seed, number)
                values = month_grid(var, lats, lons, mask, month, anomaly_fn)
                z.writestr("%s%s%02d.dat" % (var, sep, number), ints_le(values))
                files.append({"number": number, "month": month, "values": values})
            entry["vars"][var] = {"lats": lats, "lons": lons, "files": files}
        z.writestr("assets" + sep + "readme.txt",
                   "Sample forecast package for %s, issue %s.\n" % (COUNTRY_NAME, fid))
    return entry


# --------------------------------------------------------------------------
# Shapefiles and tables


def shp_header(shape_type, file_len_words, bbox):
    return (struct.pack(">7i", 9994, 0, 0, 0, 0, 0, file_len_words)
            + struct.pack("<2i", 1000, shape_type)
            + struct.pack("<8d", bbox[0], bbox[1], bbox[2], bbox[3], 0, 0, 0, 0))


def write_shapefile(stem, shape_type, records, prj):
    """records: list of point (x, y) for points, or list of ring lists."""
    contents = []
    xs, ys = [], []
    for rec in records:
        if shape_type == 1:
            x, y = rec
            xs.append(x)
            ys.append(y)
            contents.append(struct.pack("<i2d", 1, x, y))
        else:
            points = [p for ring in rec for p in ring]
            rx = [p[0] for p in points]
            ry = [p[1] for p in points]
            xs += rx
            ys += ry
            parts, start = [], 0
            for ring in rec:
                parts.append(start)
                start += len(ring)
            body = struct.pack("<i4d2i", shape_type, min(rx), min(ry), max(rx), max(ry),
                               len(rec), len(points))
            body += struct.pack("<%di" % len(parts), *parts)
            body += b"".join(struct.pack("<2d", x, y) for x, y in points)
            contents.append(body)
    bbox = (min(xs), min(ys), max(xs), max(ys))
    shp = b""
    shx = b""
    offset = 50
    for n, c in enumerate(contents, start=1):
        shp += struct.pack(">2i", n, len(c) // 2) + c
        shx += struct.pack(">2i", offset, len(c) // 2)
        offset += 4 + len(c) // 2
    with open(stem + ".shp", "wb") as f:
        f.write(shp_header(shape_type, 50 + len(shp) // 2, bbox) + shp)
    with open(stem + ".shx", "wb") as f:
        f.write(shp_header(shape_type, 50 + len(shx) // 2, bbox) + shx)
    with open(stem + ".prj", "w") as f:
        f.write(prj)


def write_dbf(path, fields, rows):
    """fields: (name, type 'C'/'N', length, decimals)."""
    header_len = 32 + 32 * len(fields) + 1
    record_len = 1 + sum(f[2] for f in fields)
    out = struct.pack("<B3BIHH20x", 3, 113, 11, 12, len(rows), header_len, record_len)
    for name, ftype, length, dec in fields:
        out += struct.pack("<11sc4xBB14x", name.encode("ascii"), ftype.encode("ascii"),
                           length, dec)
    out += b"\r"
    for row in rows:
        out += b" "
        for (name, ftype, length, dec), value in zip(fields, row):
            if ftype == "N":
                text = ("%*.*f" % (length, dec, value)) if dec else ("%*d" % (length, value))
            else:
                text = str(value).ljust(length)
            out += text.encode("latin-1")[:length]
    out += b"\x1a"
    with open(path, "wb") as f:
        f.write(out)


# --------------------------------------------------------------------------
# Idrisi image of the data layer


def idrisi_e(v):
    """Number text of the documentation files: 15 significant digits, 3-digit exponent."""
    mant, exp = ("%.14E" % v).split("E")
    return "%sE%s%03d" % (mant, exp[0], abs(int(exp)))


def write_idrisi_real(stem, title, values, width, height, bounds, vmin, vmax, units, flag):
    minx, maxx, miny, maxy = bounds

    def line(label, value):
        return "%-12s: %s" % (label, value)

    lines = [line("file title", " " + title), line("data type", " real"),
             "file type   : binary", line("columns", " %d" % width),
             line("rows", " %d" % height), line("ref. system", " latlon"),
             line("ref. units", " deg"), line("unit dist.", " " + idrisi_e(1.0)),
             line("min. X", " " + idrisi_e(minx)), line("max. X", " " + idrisi_e(maxx)),
             line("min. Y", " " + idrisi_e(miny)), line("max. Y", " " + idrisi_e(maxy)),
             "pos'n error : unknown",
             line("resolution", " " + idrisi_e((maxx - minx) / width)),
             line("min. value", " " + idrisi_e(vmin)), line("max. value", " " + idrisi_e(vmax)),
             line("value units", " " + units), "value error : unknown",
             line("flag value", " " + idrisi_e(flag)), line("flag def'n", " no data"),
             line("legend cats", " 0"), line("Comment", " "), line("Lineage", " sample data"),
             line("Completeness", " "), line("Consistency", " ")]
    with open(stem + ".doc", "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    with open(stem + ".img", "wb") as f:
        f.write(struct.pack("<%df" % len(values), *values))


ELEVATION_CLASSES = [("Coast and lowland", 0, 200, "#2E8B57FF"),
                     ("Hills", 200, 500, "#9ACD32FF"),
                     ("Uplands", 500, 1000, "#DAA520FF"),
                     ("Ranges", 1000, 2000, "#8B4513FF"),
                     ("Alpine", 2000, 4000, "#F5F5F5FF")]


def write_base_data(folder, res, seed, clm_entry_path, manifest):
    os.makedirs(os.path.join(folder, "shp"), exist_ok=True)
    os.makedirs(os.path.join(folder, "names"), exist_ok=True)
    os.makedirs(os.path.join(folder, "layers"), exist_ok=True)
    with open(os.path.join(folder, "Info.xml"), "w", encoding="utf-8") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n<basePkg>\n  <code>%s</code>\n'
                '  <version>%d</version>\n  <date>2013-10-01</date>\n</basePkg>\n'
                % (COUNTRY_CODE, BASE_VERSION))
    # Coastline in WGS84 degrees, regions in NZTM2000 metres.
    islands = [rings for _, rings in ISLANDS]
    write_shapefile(os.path.join(folder, "shp", "coastline"), 5, islands, WGS84_PRJ)
    write_dbf(os.path.join(folder, "shp", "coastline.dbf"), [("Name", "C", 20, 0)],
              [[name] for name, _ in ISLANDS])
    projected = [[[nztm_from_latlon(lat, lon) for lon, lat in ring] for ring in rings]
                 for rings in islands]
    write_shapefile(os.path.join(folder, "shp", "islands_nztm"), 5, projected, NZTM_PRJ)
    areas = ISLAND_AREAS_KM2 if COAST_SOURCE == "outlines" else [
        int(round(ring_area(rings[0]) / 1e6)) for rings in projected]
    write_dbf(os.path.join(folder, "shp", "islands_nztm.dbf"),
              [("Name", "C", 20, 0), ("AreaKm2", "N", 10, 0)],
              [[name, area] for (name, _), area in zip(ISLANDS, areas)])
    # Place names: a point shapefile with a "City" column, and an XML pin list.
    write_shapefile(os.path.join(folder, "names", "Towns"), 1,
                    [(lon, lat) for _, lon, lat, _ in TOWNS], WGS84_PRJ)
    write_dbf(os.path.join(folder, "names", "Towns.dbf"),
              [("City", "C", 24, 0), ("Pop", "N", 9, 0)],
              [[name, pop] for name, _, _, pop in TOWNS])
    with open(os.path.join(folder, "names", "Peaks.xml"), "w", encoding="utf-8") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n<names>\n')
        for name, lon, lat in PEAKS:
            f.write('  <pin lat="%.4f" lon="%.4f" name="%s"/>\n' % (lat, lon, name))
        f.write("</names>\n")
    # One data layer: elevation as an Idrisi real image with a class legend.
    step = max(res / 2.0, 0.05)
    width = int(round(13.0 / step))
    height = int(round(13.5 / step))
    row_lats = [-34.0 - (r + 0.5) * step for r in range(height)]
    col_lons = [166.0 + (c + 0.5) * step for c in range(width)]
    land_mask = land_rows(row_lats, col_lons)
    values = []
    for r, lat in enumerate(row_lats):
        for c, lon in enumerate(col_lons):
            values.append(round(elevation(lon, lat), 1) if land_mask[r][c] else -9999.0)
    land = [v for v in values if v > -9990]
    write_idrisi_real(os.path.join(folder, "layers", "elevation"), "Elevation", values,
                      width, height, (166.0, 179.0, -47.5, -34.0), min(land), max(land),
                      "m", -9999.0)
    legend = ",".join('("%s":%.4f:%.4f:%s)' % c for c in ELEVATION_CLASSES)
    with open(os.path.join(folder, "layers", "elevation.layer"), "w", encoding="utf-8") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n'
                '<layer title="Elevation" source="elevation.img">\n'
                '  <legend type="classes">%s</legend>\n</layer>\n' % legend)
    manifest["base"] = {"folder": folder, "code": COUNTRY_CODE, "version": BASE_VERSION,
                        "date": "2013-10-01",
                        "shapefiles": ["coastline.shp", "islands_nztm.shp"],
                        "names": ["Peaks.xml", "Towns.shp"], "layers": ["elevation.layer"],
                        "elevation": {"width": width, "height": height}}


def zip_folder(folder, path):
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for root, dirs, files in os.walk(folder):
            dirs.sort()
            for name in sorted(files):
                full = os.path.join(root, name)
                z.write(full, os.path.relpath(full, folder).replace(os.sep, "/"))


SKTYPES = """<?xml version="1.0" encoding="UTF-8"?>
<skTypes>
  <type id="precip" name="Rainfall" forecastName="Rainfall" historicalName="Normal rainfall"
        forecastUnits="mm" historicalUnits="mm" refNames="precip rain"
        forecastLegend="precip" historicalLegend="precip" historicalType="precip"
        chartBgSplitColors="#E6F0FAFF,#FAF0E6FF"/>
  <type id="t2m" name="Mean temperature" forecastName="Mean temperature"
        historicalName="Normal mean temperature" forecastUnits="&#176;C" historicalUnits="&#176;C"
        refNames="t2m temp" forecastLegend="t2m" historicalLegend="t2m" historicalType="t2m"/>
  <type id="tmax" name="Maximum temperature" forecastName="Maximum temperature"
        historicalName="Normal maximum temperature" forecastUnits="&#176;C"
        historicalUnits="&#176;C" refNames="tmax" forecastLegend="t2m" historicalLegend="t2m"
        historicalType="t2m"/>
</skTypes>
"""


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", required=True, help="output folder")
    parser.add_argument("--res", type=float, default=0.25,
                        help="grid spacing in degrees (default 0.25)")
    parser.add_argument("--seed", type=int, default=7)
    parser.add_argument("--only-forecast", action="store_true",
                        help="write only the main forecast package (for benchmarks)")
    parser.add_argument("--natural-earth", metavar="FOLDER",
                        help='take land and towns from Natural Earth shapefiles in FOLDER '
                             '("auto": Debian\'s libmagics++-data), when present')
    args = parser.parse_args()
    global COAST_SOURCE
    if args.natural_earth and use_natural_earth(args.natural_earth):
        COAST_SOURCE = "natural-earth"
    out = os.path.abspath(args.out)
    os.makedirs(out, exist_ok=True)
    manifest = {"country": COUNTRY_CODE, "res": args.res, "coast": COAST_SOURCE,
                "packages": []}

    fc = os.path.join(out, "forecasts")
    manifest["packages"].append(write_package(
        os.path.join(fc, "NZ_E2.201311.skpkg"), "E2.201311", 2, "2013-11-12",
        {"precip": 12, "t2m": 12, "tmax": 6}, args.res, args.seed))
    if not args.only_forecast:
        manifest["packages"].append(write_package(
            os.path.join(fc, "NZ_E1.201311.skpkg"), "E1.201311", 2, "20131102",
            {"precip": 6, "t2m": 6}, args.res, args.seed + 1, sep="\\"))
        manifest["packages"].append(write_package(
            os.path.join(fc, "NZ_E3.201310.skpkg"), "E3.201310", 2, "2013-10-25",
            {"precip": 6, "t2m": 6}, args.res, args.seed + 2))
        base = os.path.join(out, "base", COUNTRY_CODE)
        clm = write_package(os.path.join(base, "clm.skpkg"), "clm", 0, "20130101",
                            {"precip": 12, "t2m": 12}, args.res, args.seed, sep="\\")
        manifest["packages"].append(clm)
        write_base_data(base, args.res, args.seed, clm["path"], manifest)
        zip_folder(base, os.path.join(out, "base", COUNTRY_CODE + ".zip"))
        manifest["base"]["zip"] = os.path.join(out, "base", COUNTRY_CODE + ".zip")
        with open(os.path.join(out, "sktypes.xml"), "w", encoding="utf-8") as f:
            f.write(SKTYPES)
    with open(os.path.join(out, "manifest.json"), "w") as f:
        json.dump(manifest, f)


if __name__ == "__main__":
    main()
