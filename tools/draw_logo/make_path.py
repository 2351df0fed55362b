import sys

T, X, B, D = 0.0, 7.0, 22.0, 30.0
SLANT = 0.22
BOX = (56, 266, 82, 112)
POINTS = 504

STROKES = [
    ("q", [(12.4, 8.6), (9.6, 7), (5, 7.3), (1.4, 10.8), (0, 15.6), (1.4, 20.4), (5.4, 22),
           (9.6, 20), (12, 14.6), "corner", (13.2, 6.6), "corner", (12.8, 15), "gap", (12.4, 23),
           "gap", (12, 30), "corner", (14.6, 27.4), (16.8, 24.2), (18.4, 22)]),
    ("u", [(24.5, 7), (23.8, 14.5), (24, 19.4), (26.6, 22), (30.2, 21.4), (33.2, 17), (34.8, 7),
           "corner", (34.4, 15), "gap", (34.9, 20.3), (37.3, 22), (39.8, 21), (41.2, 19.4)]),
    ("o", [(55.4, 8.4), (52, 6.9), (47.6, 7.6), (44.3, 11.4), (43.6, 16.6), (45.8, 21), (50, 22.2),
           (54.2, 20), (56.6, 15), (56.6, 10), (58.6, 8), (60.6, 6.6), (62.4, 3.8), "corner",
           (64.4, 6.6), (67.8, 7.2), "corner", (67.8, 15), "gap", (68, 22), "corner", (71, 18.8),
           (74.6, 12.4), "gap", (78, 5.6), (79.6, 2.4), (78.6, 1.2), (76.6, 1.8), (75.2, 5.4), (74.6, 12.4), "gap",
           (74.6, 22), "corner", (78.4, 21.6), (82.4, 18.6), (84.2, 13.6), (83.6, 9.2), "corner",
           (86, 9.8), (89, 9.6), (92, 6.2), (94.4, 2.4), (94.4, 0.4), (92.6, 0), (91, 2.6), (90.2, 9.1),
           "gap", (90.2, 16.6), (91.4, 21.1), (94, 22), (97, 20.3), (100.4, 16.9), (103.8, 14.2),
           (105.8, 10.8), (104.8, 7.4), (101.8, 7.4), (99.2, 11.6), (98.8, 17.6), (101.2, 21.6),
           (105.4, 22.2), (108.6, 19.6)]),
    ("x", [(111.6, 11.9), (114, 7.9), (116, 7.2), (117.8, 9.8), (119.8, 16), "gap", (122.6, 21.1),
           (125.6, 22), (127.4, 20.5)]),
    ("cross", [(126, 7.4), (120.4, 14.5), "gap", (114.8, 22)]),
    ("i", [(133, 7), (132.2, 14.5), "gap", (132.4, 19.6), (134.4, 21.8), (136.4, 21.2)]),
    ("dot", [(133.8, 1.8), (134.8, 1.6), (135, 2.4)]),
    ("a", [(155.4, 8.4), (152, 6.9), (147.4, 7.8), (144.2, 12), (143.8, 17.4), (146.4, 21.4),
           (150.4, 22), (154, 19.4), (155.8, 14), (156.6, 7), "corner", (156.2, 14.5), "gap",
           (156.4, 19.9), (158.6, 22), (161.6, 20.8), (163.6, 18.4)]),
]

REPEATS = {"q": [0], "u": [0], "x": [0], "cross": [0], "dot": [0, -1], "a": [0, -1]}


def catmull(p0, p1, p2, p3, t):
    t2, t3 = t * t, t * t * t
    return tuple(0.5 * (2 * p1[i] + (-p0[i] + p2[i]) * t + (2 * p0[i] - 5 * p1[i] + 4 * p2[i] - p3[i]) * t2
                        + (-p0[i] + 3 * p1[i] - 3 * p2[i] + p3[i]) * t3) for i in range(2))


def pieces(stroke):
    out, cur, gaps = [], [], []
    for item in stroke:
        if item == "corner":
            out.append(cur)
            cur = [cur[-1]]
        elif item == "gap":
            gaps.append(cur[-1])
        else:
            cur.append(item)
    out.append(cur)
    return [p for p in out if len(p) >= 2], gaps


def sample(piece, per=60):
    pts = [piece[0]] + piece + [piece[-1]]
    res = []
    for i in range(1, len(pts) - 2):
        for s in range(per):
            res.append(catmull(pts[i - 1], pts[i], pts[i + 1], pts[i + 2], s / per))
    res.append(piece[-1])
    return res


def fit(strokes):
    allp = [p for _, st in strokes for p in st]
    sx = [x + SLANT * (B - y) for x, y in allp]
    sy = [y for _, y in allp]
    x0, x1, y0, y1 = min(sx), max(sx), min(sy), max(sy)
    ax = (BOX[1] - BOX[0]) / (x1 - x0)
    ay = (BOX[3] - BOX[2]) / (y1 - y0)
    return lambda p: (BOX[0] + (p[0] + SLANT * (B - p[1]) - x0) * ax, BOX[2] + (p[1] - y0) * ay)


def raster(curve):
    out = []
    for fx, fy in curve:
        q = (int(round(fx)), int(round(fy)))
        if out and q == out[-1]:
            continue
        if out:
            px, py = out[-1]
            while max(abs(q[0] - px), abs(q[1] - py)) > 1:
                px += (q[0] > px) - (q[0] < px)
                py += (q[1] > py) - (q[1] < py)
                out.append((px, py))
        out.append(q)
    i = 1
    while i < len(out) - 1:
        a, c = out[i - 1], out[i + 1]
        edge = out[i][0] in BOX[:2] or out[i][1] in BOX[2:]
        if max(abs(a[0] - c[0]), abs(a[1] - c[1])) <= 1 and a != c and not edge:
            del out[i]
        else:
            i += 1
    return out


def skip(pts, at):
    best = min(range(1, len(pts) - 1), key=lambda i: (pts[i][0] - at[0]) ** 2 + (pts[i][1] - at[1]) ** 2)
    del pts[best]


def build():
    curves = []
    for name, stroke in STROKES:
        pcs, gaps = pieces(stroke)
        curves.append((name, [p for pc in pcs for p in sample(pc)], gaps))
    m = fit([(n, cs) for n, cs, _ in curves])
    path = []
    for name, cs, gaps in curves:
        pts = raster([m(p) for p in cs])
        for g in gaps:
            skip(pts, m(g))
        if path and pts[0] == path[-1]:
            pts = pts[1:]
        for r in REPEATS.get(name, []):
            pts.insert(r if r >= 0 else len(pts), pts[r])
        path.extend(pts)
    return path


def main():
    path = build()
    steps = [max(abs(a[0] - b[0]), abs(a[1] - b[1])) for a, b in zip(path, path[1:])]
    sys.stderr.write("points %d repeats %d jumps %s\n" % (
        len(path), steps.count(0), [s for s in steps if s > 1]))
    while len(path) < POINTS:
        path.append(path[-1])
    if len(path) != POINTS and "--any" not in sys.argv:
        sys.exit("path has %d points" % len(path))
    for axis in (0, 1):
        vals = [p[axis] for p in path]
        for i in range(0, len(vals), 14):
            print("    " + ", ".join("%3d" % v for v in vals[i:i + 14]) + ",")
        print()


main()
