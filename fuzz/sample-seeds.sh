#!/usr/bin/env bash
# Adds seeds from the sample-data generator (the files the tests and the demo
# read) to the seed folder: packages, the base-data archive, its shapefiles,
# tables, layers and Idrisi image, and "sktypes.xml".
#   fuzz/sample-seeds.sh <seed folder>
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
seeds="$1"
sample="$(mktemp -d)"
trap 'rm -rf "$sample"' EXIT
python3 "$here/../tools/sk_sample_data.py" --out "$sample" --res 4 >/dev/null

sep=$'\n--part--\n'
mkdir -p "$seeds"/{package,base_data,shapefile,polygon,dbf,layer_info,var_types,idrisi_doc,idrisi_image}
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
