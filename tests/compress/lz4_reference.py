#!/usr/bin/env python3
"""Reads DIR/K.lz4 for K below COUNT with python3-lz4's block decoder and
compares it with DIR/K.in. usage: lz4_reference.py DIR COUNT"""
import os
import sys

import lz4.block

folder, count = sys.argv[1], int(sys.argv[2])
bad = []
for k in range(count):
    want = open(os.path.join(folder, f"{k}.in"), "rb").read()
    packed = open(os.path.join(folder, f"{k}.lz4"), "rb").read()
    got = lz4.block.decompress(packed, uncompressed_size=len(want))
    if got != want:
        bad.append(k)
print("differ:", bad) if bad else None
sys.exit(1 if bad else 0)
