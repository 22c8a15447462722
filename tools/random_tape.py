#!/usr/bin/env python3
"""Writes a seeded random key tape: mostly running right, with jumps, crouches
and turns back, so that a long run visits much of the level.

    tools/random_tape.py --seed 7 --ticks 4000 > tape
The same seed gives the same tape."""
import argparse
import random

# (key, weight, shortest hold, longest hold) in ticks
KEYS = [("d", 6, 20, 160), ("right", 2, 20, 120), ("q", 2, 10, 60), ("left", 1, 10, 60),
        ("space", 4, 1, 30), ("s", 1, 5, 40), ("a", 1, 5, 30)]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--seed", type=int, default=7)
    parser.add_argument("--ticks", type=int, default=4000)
    args = parser.parse_args()
    rng = random.Random(args.seed)
    events = []  # (tick, order, line)
    tick = 0
    while tick < args.ticks:
        key, _, shortest, longest = rng.choices(KEYS, weights=[k[1] for k in KEYS])[0]
        hold = rng.randint(shortest, longest)
        events.append((tick, len(events), f"{tick} down {key}"))
        up = min(tick + hold, args.ticks)
        events.append((up, len(events), f"{up} up {key}"))
        # Keys overlap now and then, as fingers do.
        tick += rng.randint(1, hold + 10)
    events.sort()
    print(f"# Random keys, tools/random_tape.py --seed {args.seed} --ticks {args.ticks}")
    print(f"seed {args.seed}")
    for _, _, line in events:
        print(line)


if __name__ == "__main__":
    main()
