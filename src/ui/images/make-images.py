#!/usr/bin/env python3
"""Writes the window's two 16 x 16 pictures as XPM files (C arrays that Qt reads directly).

Exit.xpm: a wooden door with a red arrow pointing out of it.
About.xpm: a yellow four-pointed star with an orange rim.
Run it from this folder after changing a picture; the .xpm files are kept in the repository.
"""
DOOR = [
    "................",
    ".#########......",
    ".#ddddddd#......",
    ".#dDDDDDd#......",
    ".#dDDDDDd#..r...",
    ".#dDDDDDd#..rr..",
    ".#dDDDDrrrrrrRr.",
    ".#dDDyDrRRRRRRRr",
    ".#dDDDDrrrrrrRr.",
    ".#dDDDDDd#..rr..",
    ".#dDDDDDd#..r...",
    ".#dDDDDDd#......",
    ".#dDDDDDd#......",
    ".#ddddddd#......",
    ".#########......",
    "................",
]
DOOR_COLOURS = {
    ".": "None",
    "#": "#4A2E14",
    "d": "#8B5A2B",
    "D": "#C68642",
    "y": "#FFD700",
    "r": "#B00000",
    "R": "#FF2020",
}


STAR = [
    "................",
    ".......oo.......",
    ".......oo.......",
    "......oyyo......",
    "......oyyo......",
    ".....oyyyyo.....",
    "...ooyywwyyoo...",
    ".ooyyywwwwyyyoo.",
    ".ooyyywwwwyyyoo.",
    "...ooyywwyyoo...",
    ".....oyyyyo.....",
    "......oyyo......",
    "......oyyo......",
    ".......oo.......",
    ".......oo.......",
    "................",
]
STAR_COLOURS = {".": "None", "o": "#D07000", "y": "#FFD800", "w": "#FFF6A0"}


def write(name, rows, colours):
    lines = [f"/* XPM */", f"static const char* const {name}_xpm[] = {{",
             f'    "16 16 {len(colours)} 1",']
    lines += [f'    "{key} c {value}",' for key, value in colours.items()]
    lines += [f'    "{row}",' for row in rows]
    lines[-1] = lines[-1].rstrip(",")
    lines.append("};")
    with open(f"{name}.xpm", "w") as out:
        out.write("\n".join(lines) + "\n")


write("Exit", DOOR, DOOR_COLOURS)
write("About", STAR, STAR_COLOURS)
