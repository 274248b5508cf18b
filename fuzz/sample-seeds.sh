#!/usr/bin/env bash
# Adds seeds from the sample-data generator (the files the tests and the demo
# read) to the seed folder: packages, the base-data archive, its shapefiles,
# place names, tables, layers and Idrisi image, and "sktypes.xml"; and NetCDF
# files written by ncgen.
#   fuzz/sample-seeds.sh <seed folder>
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
seeds="$1"
sample="$(mktemp -d)"
trap 'rm -rf "$sample"' EXIT
python3 "$here/../tools/sk_sample_data.py" --out "$sample" --res 4 >/dev/null

sep=$'\n--part--\n'
mkdir -p "$seeds"/{package,base_data,shapefile,polygon,dbf,layer_info,var_types,idrisi_doc,idrisi_image}
mkdir -p "$seeds"/{place_names,shape_layer,netcdf,prj}
for f in "$here"/../testsupport/data/prj/*.prj; do cp "$f" "$seeds/prj/$(basename "$f")"; done
for f in "$sample"/forecasts/*.skpkg "$sample"/base/*/clm.skpkg; do
  cp "$f" "$seeds/package/sample-$(basename "$(dirname "$f")")-$(basename "$f")"
done
cp "$sample"/base/NZ.zip "$seeds/base_data/sample-NZ.zip"
cp "$sample"/sktypes.xml "$seeds/var_types/sample-sktypes.xml"
for f in "$sample"/base/NZ/layers/*.layer; do cp "$f" "$seeds/layer_info/sample-$(basename "$f")"; done
for shp in "$sample"/base/NZ/shp/*.shp "$sample"/base/NZ/names/*.shp; do
  stem="${shp%.shp}"
  name="sample-$(basename "$stem")"
  { cat "$shp"; printf '%s' "$sep"; cat "$stem.shx"; } >"$seeds/shapefile/$name"
  { cat "$shp"; printf '%s' "$sep"; cat "$stem.shx"; printf '%s' "$sep"; cat "$stem.dbf"; } >"$seeds/polygon/$name"
  cp "$stem.dbf" "$seeds/dbf/$name"
done
for doc in "$sample"/base/NZ/layers/*.doc; do
  stem="${doc%.doc}"
  cp "$doc" "$seeds/idrisi_doc/sample-$(basename "$stem")"
  { printf 'I'; cat "$doc"; printf '%s' "$sep"; cat "$stem.img"; } >"$seeds/idrisi_image/sample-$(basename "$stem")"
done
for shp in "$sample"/base/NZ/shp/*.shp; do
  stem="${shp%.shp}"
  { cat "$shp"; printf '%s' "$sep"; cat "$stem.shx"; printf '%s' "$sep"; cat "$stem.prj" 2>/dev/null || true; } \
    >"$seeds/shape_layer/sample-$(basename "$stem")"
done
printf 'X' | cat - "$sample"/base/NZ/names/Peaks.xml >"$seeds/place_names/sample-Peaks"
{ printf 'S'; cat "$sample"/base/NZ/names/Towns.shp; printf '%s' "$sep"; cat "$sample"/base/NZ/names/Towns.shx
  printf '%s' "$sep"; cat "$sample"/base/NZ/names/Towns.dbf; } >"$seeds/place_names/sample-Towns"

# NetCDF: the classic layouts the reader meets (a record dimension, fixed
# grids, attributes of every type, a lone byte record variable).
cdl="$sample/cdl"
mkdir -p "$cdl"
cat >"$cdl/grid.cdl" <<'CDL'
netcdf grid {
dimensions: time = UNLIMITED ; lat = 3 ; lon = 4 ;
variables:
  float t(time, lat, lon) ; t:units = "degC" ; t:_FillValue = -9999.f ;
  double lat(lat) ; double lon(lon) ; int months(time) ;
  :title = "monthly outlook" ; :coeffs = 0.5f, 1.25f ;
data:
  t = 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24 ;
  lat = -40, -41, -42 ; lon = 172, 173, 174, 175 ; months = 1, 2 ;
}
CDL
cat >"$cdl/types.cdl" <<'CDL'
netcdf types {
dimensions: n = 3 ; s = 5 ; r = UNLIMITED ;
variables:
  byte b(n) ; char c(s) ; short h(n) ; h:missing_value = -1s ; int i(n) ; float f(n) ; double d(n) ;
  byte rec(r, n) ; int scalar ;
  :version = 3 ; :scale = 1.5 ; :flags = 1b, 2b ;
data:
  b = -1, 0, 1 ; c = "abcde" ; h = -2, 0, 2 ; i = 7, 8, 9 ; f = 0.5, 1.5, 2.5 ; d = 1e300, 0, -1e-300 ;
  rec = 1, 2, 3, 4, 5, 6, 7 ; scalar = 42 ;
}
CDL
for f in "$cdl"/*.cdl; do
  ncgen -k classic -o "$seeds/netcdf/$(basename "${f%.cdl}")" "$f"
done
# The grid as a writer that streams leaves it: the record count never filled
# in (0xFFFFFFFF).
{ head -c 4 "$seeds/netcdf/grid"; printf '\377\377\377\377'; tail -c +9 "$seeds/netcdf/grid"; } \
  >"$seeds/netcdf/grid-streamed"
