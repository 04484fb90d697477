#!/usr/bin/env python3
"""Start-up of the native game under Xvfb, measured from exec to the first drawn frame of the home screen.

Each run starts `mallowby` with a fresh data directory and --frame-log, passing the clock reading
taken just before the exec in MALLOWBY_EXEC_NS; the game logs every drawn frame with its time since
then and what it showed (loading, home, black or a scene without either). A run is faulty when a frame
after the first loading frame and before the first home frame is neither.

usage: measure-startup.py [--runs N] [--display :NN] [--json FILE] [-v] PATH/TO/mallowby
Needs Xvfb (Debian: xvfb). Prints each run's frame sequence, then min / median of the home time.
"""
import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


def run_once(exe, display):
    data = tempfile.mkdtemp(prefix='mallowby-startup-')
    try:
        log = os.path.join(data, 'frames.log')
        env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER='dummy')
        env['MALLOWBY_EXEC_NS'] = str(time.time_ns())
        subprocess.run([exe, '--data-dir', data, '--frames', '120', '--frame-log', log], env=env,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
        with open(log) as f:
            frames = [(float(words[3]), words[5]) for words in (line.split() for line in f)]
    finally:
        shutil.rmtree(data, ignore_errors=True)
    runs = []  # [shows, count, time of the first]
    for t, shows in frames:
        if runs and runs[-1][0] == shows:
            runs[-1][1] += 1
        else:
            runs.append([shows, 1, t])
    home = next((t for t, shows in frames if shows == 'home'), None)
    faulty, loading = False, False
    for shows, _, _ in runs:
        if shows == 'home':
            break
        if shows == 'loading':
            loading = True
        elif loading:
            faulty = True
    return home, faulty, runs


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument('exe')
    parser.add_argument('--runs', type=int, default=10)
    parser.add_argument('--display', default=':97')
    parser.add_argument('-v', action='store_true', help='print each run')
    parser.add_argument('--json', help='also write {"home_s": [each run], "faulty_runs": N} to this file')
    args = parser.parse_args()
    xvfb = subprocess.Popen(['Xvfb', args.display, '-screen', '0', '1080x1920x24', '-nolisten', 'tcp'],
                            stderr=subprocess.DEVNULL)
    homes, faults = [], 0
    try:
        time.sleep(1.0)
        for i in range(args.runs):
            home, faulty, runs = run_once(args.exe, args.display)
            homes.append(home if home is not None else float('inf'))
            faults += faulty
            if args.v:
                seq = ' -> '.join(f'{shows} x{count} from {t:.3f}' for shows, count, t in runs[:6])
                print(f'run {i + 1}: home at {homes[-1]:.3f} s{" FAULTY" if faulty else ""}: {seq}')
    finally:
        xvfb.terminate()
        xvfb.wait()
    print(f'home screen from exec: min {min(homes):.3f} s, median {statistics.median(homes):.3f} s '
          f'over {args.runs} runs; {faults} runs with a black or half-built frame between loading and home')
    if args.json:
        with open(args.json, 'w') as f:
            json.dump({'home_s': [h if h != float('inf') else None for h in homes], 'faulty_runs': faults}, f)
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main())
