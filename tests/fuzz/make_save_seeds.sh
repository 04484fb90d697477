#!/usr/bin/env bash
# Rebuilds the save files of corpus/fuzz_save_decode from the plaintexts of corpus/fuzz_save_plain,
# enciphered with the key and IV of assets/settings/build.json (run it again when they change), plus
# a few files that are damaged on purpose at the Base64 and cipher layers.
set -euo pipefail
cd "$(dirname "$0")"
settings=../../assets/settings/build.json
hex() { python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))[sys.argv[2]].encode().hex())' "$settings" "$1"; }
key=$(hex cipherKey)
iv=$(hex cipherIv)
out=corpus/fuzz_save_decode
mkdir -p "$out"
bom=$'\xEF\xBB\xBF'
encipher() {  # zero padding to whole blocks, AES-128-CBC, one line of Base64
  python3 -c 'import sys; d=sys.stdin.buffer.read(); sys.stdout.buffer.write(d + b"\0" * (-len(d) % 16))' |
    openssl enc -aes-128-cbc -K "$key" -iv "$iv" -nopad | base64 -w0
}
for plain in corpus/fuzz_save_plain/*.json; do
  name=$(basename "$plain" .json)
  printf '%s%s\n' "$bom" "$(encipher <"$plain")" >"$out/$name.savedata.json"
done
game=$(encipher <corpus/fuzz_save_plain/game_save.json)
printf '%s' "$game" | fold -w 76 >"$out/wrapped_no_bom.savedata.json"
printf '%s%s\n' "$bom" "${game:0:${#game}-4}" >"$out/cut_short.savedata.json"
printf '%s%s\n' "$bom" "${game:0:40}!${game:41}" >"$out/not_base64.savedata.json"
printf '%s' "$bom" >"$out/bom_only.savedata.json"
printf '%s\n' "$bom$(printf 'not a save' | base64 -w0)" >"$out/not_blocks.savedata.json"
