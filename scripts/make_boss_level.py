#!/usr/bin/env python3
"""Writes content/templates/BossLevel.json, the boss-fight level.

The bosses are character rigs written out part by part (the names the
animator and the slicer look for: Hips, Spine, Head, ArmL, ArmR, LegL, LegR),
so that each boss can carry its own pieces on its head and shoulders and move
with them. Each boss comes twice: the animated model, and the same look as a
sliceable body that replaces it for the final cut. Run from the project root:

    python3 scripts/make_boss_level.py
"""
import json
import os

# Where things stand (world units; the runner comes along +z).
BOSS_Z = 46.0
FIGHT_START = [0, 0, 36]
FIGHT_DONE = [0, 0, 37]
SLICE_START = [-3.6, 0, 42]
SLICE_DONE = [3.6, 0, 42]
CAMERA = {"position": [0, 6.2, 32.0], "rotation": [15, 0, 0]}
# In front of the boss on both sides: the runner swings across its front.
RIGHT_SPOTS = [[2.1, 0, 43.4], [2.5, 0, 43.9], [1.9, 0, 44.2]]
LEFT_SPOTS = [[-2.1, 0, 43.4], [-2.5, 0, 43.9], [-1.9, 0, 44.2]]
ROAD_END = 72.0
BLADE_HEIGHT = 14.0  # above the boss's feet; the blade falls 20 units through the body


def hex_color(rgb):
    return "#%02x%02x%02x" % tuple(int(round(c * 255)) for c in rgb)


# Colours become materials of their own ("Boss" and the colour): the slicer
# bakes a body's meshes with their materials, not with per-renderer tints.
MATERIALS = {}


def material(rgb):
    name = "Boss" + hex_color(rgb)[1:].upper()
    MATERIALS[name] = hex_color(rgb)
    return name


def mesh(name, mesh_name, color, position=(0, 0, 0), scale=(1, 1, 1), rotation=None):
    node = {
        "name": name,
        "position": [round(v, 4) for v in position],
        "scale": [round(v, 4) for v in scale],
        "components": [
            {"type": "MeshFilter", "mesh": mesh_name},
            {"type": "MeshRenderer", "materials": [material(color)]},
        ],
    }
    if rotation:
        node["rotation"] = rotation
    return node


def joint(name, position, children):
    return {"name": name, "position": [round(v, 4) for v in position], "children": children}


# ---- the looks ---------------------------------------------------------

BONE = (0.95, 0.92, 0.82)
DARK = (0.12, 0.1, 0.1)


def ogre_head(s, look):
    return [
        mesh("HornL", "Cone", BONE, (-0.17 * s, 0.42 * s, 0), (0.1 * s, 0.22 * s, 0.1 * s), [0, 0, 35]),
        mesh("HornR", "Cone", BONE, (0.17 * s, 0.42 * s, 0), (0.1 * s, 0.22 * s, 0.1 * s), [0, 0, -35]),
        mesh("TuskL", "Cone", BONE, (-0.07 * s, 0.12 * s, 0.2 * s), (0.04 * s, 0.09 * s, 0.04 * s)),
        mesh("TuskR", "Cone", BONE, (0.07 * s, 0.12 * s, 0.2 * s), (0.04 * s, 0.09 * s, 0.04 * s)),
    ]


def ogre_spine(s, look):
    return [
        mesh("PadL", "Sphere", (0.35, 0.22, 0.12), (-0.36 * s, 0.68 * s, 0), (0.3 * s, 0.2 * s, 0.3 * s)),
        mesh("PadR", "Sphere", (0.35, 0.22, 0.12), (0.36 * s, 0.68 * s, 0), (0.3 * s, 0.2 * s, 0.3 * s)),
        mesh("Belt", "Box", (0.25, 0.15, 0.08), (0, 0.05 * s, 0), (0.64 * s, 0.1 * s, 0.39 * s)),
    ]


def frost_head(s, look):
    ice = (0.72, 0.93, 1.0)
    spikes = []
    for i, x in enumerate((-0.14, -0.07, 0.0, 0.07, 0.14)):
        tall = 0.2 if x == 0.0 else 0.13
        spikes.append(mesh("Crown%d" % i, "Cone", ice, (x * s, 0.45 * s, 0.02 * s),
                           (0.05 * s, tall * s, 0.05 * s)))
    spikes.append(mesh("CrownBand", "Cylinder", ice, (0, 0.42 * s, 0), (0.4 * s, 0.04 * s, 0.4 * s)))
    spikes.append(mesh("Beard", "Box", (0.96, 0.98, 1.0), (0, 0.06 * s, 0.15 * s), (0.3 * s, 0.26 * s, 0.14 * s),
                       [-12, 0, 0]))
    return spikes


def frost_spine(s, look):
    ice = (0.72, 0.93, 1.0)
    return [
        mesh("ShardL", "Cone", ice, (-0.34 * s, 0.78 * s, 0), (0.09 * s, 0.22 * s, 0.09 * s), [0, 0, 20]),
        mesh("ShardR", "Cone", ice, (0.34 * s, 0.78 * s, 0), (0.09 * s, 0.22 * s, 0.09 * s), [0, 0, -20]),
        mesh("Cape", "Box", (0.15, 0.25, 0.55), (0, 0.3 * s, -0.2 * s), (0.66 * s, 0.75 * s, 0.05 * s)),
    ]


def inferno_head(s, look):
    horn = (0.1, 0.07, 0.07)
    return [
        mesh("HornL", "Cone", horn, (-0.2 * s, 0.46 * s, -0.02 * s), (0.09 * s, 0.32 * s, 0.09 * s), [-15, 0, 28]),
        mesh("HornR", "Cone", horn, (0.2 * s, 0.46 * s, -0.02 * s), (0.09 * s, 0.32 * s, 0.09 * s), [-15, 0, -28]),
    ]


def inferno_spine(s, look):
    flame, core = (1.0, 0.5, 0.08), (1.0, 0.85, 0.25)
    parts = []
    for side, x in (("L", -0.34), ("R", 0.34)):
        parts.append(mesh("Flame" + side, "Cone", flame, (x * s, 0.8 * s, 0), (0.14 * s, 0.3 * s, 0.14 * s)))
        parts.append(mesh("Core" + side, "Cone", core, (x * s, 0.78 * s, 0), (0.08 * s, 0.2 * s, 0.08 * s)))
    parts.append(mesh("Chest", "Box", (1.0, 0.5, 0.08), (0, 0.45 * s, 0.18 * s), (0.2 * s, 0.2 * s, 0.02 * s),
                      [0, 0, 45]))
    return parts


BOSSES = [
    {"name": "Ogre", "sprite": "BossOgre", "height": 1.3, "skin": (0.45, 0.7, 0.3), "shirt": (0.55, 0.35, 0.2),
     "legs": (0.25, 0.2, 0.15), "eyes": (1.0, 0.9, 0.2), "head": ogre_head, "spine": ogre_spine},
    {"name": "Frost", "sprite": "BossFrost", "height": 1.4, "skin": (0.7, 0.82, 0.95),
     "shirt": (0.2, 0.35, 0.7), "legs": (0.15, 0.2, 0.4), "eyes": (0.3, 0.9, 1.0), "head": frost_head,
     "spine": frost_spine},
    {"name": "Inferno", "sprite": "BossInferno", "height": 1.2, "skin": (0.85, 0.25, 0.15),
     "shirt": (0.2, 0.15, 0.15), "legs": (0.12, 0.1, 0.1), "eyes": (1.0, 0.85, 0.1), "head": inferno_head,
     "spine": inferno_spine},
]


def rig(look):
    """The rig of CharacterRig's "Boss" style (1.6 × height), with the look's own pieces."""
    s = 1.6 * look["height"]
    skin, shirt, legs = look["skin"], look["shirt"], look["legs"]
    eyes = [
        mesh("EyeL", "Sphere", look["eyes"], (-0.09 * s, 0.27 * s, 0.19 * s), (0.08 * s, 0.08 * s, 0.05 * s)),
        mesh("EyeR", "Sphere", look["eyes"], (0.09 * s, 0.27 * s, 0.19 * s), (0.08 * s, 0.08 * s, 0.05 * s)),
        mesh("Brow", "Box", DARK, (0, 0.33 * s, 0.2 * s), (0.3 * s, 0.04 * s, 0.04 * s)),
    ]
    head = joint("Head", (0, 0.72 * s, 0), [
        mesh("HeadMesh", "Sphere", skin, (0, 0.24 * s, 0), (0.45 * s,) * 3)] + eyes + look["head"](s, look))
    arm_l = joint("ArmL", (-0.39 * s, 0.62 * s, 0), [
        mesh("ArmLMesh", "Capsule", skin, (0, -0.32 * s, 0), (0.18 * s, 0.36 * s, 0.18 * s))])
    arm_r = joint("ArmR", (0.39 * s, 0.62 * s, 0), [
        mesh("ArmRMesh", "Capsule", skin, (0, -0.32 * s, 0), (0.18 * s, 0.36 * s, 0.18 * s))])
    spine = joint("Spine", (0, 0, 0), [
        mesh("SpineMesh", "Box", shirt, (0, 0.35 * s, 0), (0.6 * s, 0.7 * s, 0.35 * s)),
        head, arm_l, arm_r] + look["spine"](s, look))
    leg_l = joint("LegL", (-0.15 * s, 0, 0), [
        mesh("LegLMesh", "Capsule", legs, (0, -0.45 * s, 0), (0.24 * s, 0.47 * s, 0.24 * s))])
    leg_r = joint("LegR", (0.15 * s, 0, 0), [
        mesh("LegRMesh", "Capsule", legs, (0, -0.45 * s, 0), (0.24 * s, 0.47 * s, 0.24 * s))])
    return [joint("Hips", (0, 0.9 * s, 0), [spine, leg_l, leg_r])]


def boss_entry(i, look):
    s = 1.6 * look["height"]
    tall = 2.1 * s
    shadow = {"name": "Shadow", "position": [0, 0.03, 0], "scale": [1.6 * s, 1, 1.6 * s],
              "components": [{"type": "MeshFilter", "mesh": "Disc"},
                             {"type": "MeshRenderer", "materials": ["ZombieShadow"]}]}
    model = {
        "name": "Model",
        "active": False,
        "components": [{"type": "Animator", "controller": "Boss"}],
        "children": rig(look) + [shadow],
    }
    body = {
        "name": "Body",
        "active": False,
        "layer": 8,
        "components": [
            {"type": "CapsuleCollider", "isTrigger": True, "center": [0, tall / 2, 0], "radius": 0.55 * s,
             "height": tall},
            {"type": "Rigidbody", "isKinematic": True, "useGravity": False},
            {"type": "CharacterSlicer", "bloodTemplate": {"template": "BloodSpurt"},
             "cutMaterial": {"material": "Sliced"}},
            {"type": "SliceTrigger"},
            {"type": "Sliceable", "isBoss": True},
        ],
        "children": rig(look),
    }
    # The hidden blade: no mesh, a tall trigger that hands the body's slice
    # identity to its cutting blade, whose plane (turned on its side) splits
    # the body in two as it falls.
    blade = {
        "name": "Blade",
        "position": [0, BLADE_HEIGHT, 0],
        "components": [
            {"type": "BoxCollider", "isTrigger": True, "size": [1.0, 12.0, 1.5]},
            {"type": "Rigidbody", "isKinematic": True, "useGravity": False},
            {"type": "Chainsaw"},
        ],
        "children": [{
            "name": "Cut",
            "rotation": [0, 0, 90],
            "components": [
                {"type": "BoxCollider", "isTrigger": True, "size": [12.0, 0.3, 1.5]},
                {"type": "Rigidbody", "isKinematic": True, "useGravity": False},
                {"type": "SlicerBlade"},
            ],
        }],
    }
    return {
        "name": "Boss%d" % i,
        "comment": look["name"],
        "position": [0, 0, BOSS_Z],
        "rotation": [0, 180, 0],
        "children": [model, body, blade],
    }


def spot(name, position, rotation=None):
    node = {"name": name, "position": position}
    if rotation:
        node["rotation"] = rotation
    return node


def arena():
    """The platform the boss stands on, with four braziers round it."""
    stone, rim, fire = (0.42, 0.4, 0.44), (0.28, 0.26, 0.3), (1.0, 0.55, 0.1)
    parts = [
        mesh("Rim", "Cylinder", rim, (0, 0.02, BOSS_Z), (15, 0.06, 15)),
        mesh("Floor", "Cylinder", stone, (0, 0.05, BOSS_Z), (13.5, 0.06, 13.5)),
    ]
    for i, (x, z) in enumerate(((-6, BOSS_Z - 4), (6, BOSS_Z - 4), (-6, BOSS_Z + 4), (6, BOSS_Z + 4))):
        parts.append(mesh("Pillar%d" % i, "Cylinder", rim, (x, 1.4, z), (0.7, 1.4, 0.7)))
        parts.append(mesh("Bowl%d" % i, "Cylinder", stone, (x, 2.9, z), (1.1, 0.15, 1.1)))
        parts.append(mesh("Fire%d" % i, "Cone", fire, (x, 3.4, z), (0.7, 0.9, 0.7)))
    return {"name": "Arena", "children": parts}


def level():
    places = [
        spot("CamCoords", CAMERA["position"], CAMERA["rotation"]),
        spot("FightStart", FIGHT_START),
        spot("FightDone", FIGHT_DONE),
        spot("SliceStart", SLICE_START),
        spot("SliceDone", SLICE_DONE),
    ]
    places += [spot("Right%d" % i, p) for i, p in enumerate(RIGHT_SPOTS)]
    places += [spot("Left%d" % i, p) for i, p in enumerate(LEFT_SPOTS)]
    bosses = []
    for i, look in enumerate(BOSSES):
        bosses.append({
            "_boss": {"ref": "Boss%d/Model" % i},
            "_bossSprite": look["sprite"],
            "_invisibleChainsaw": {"ref": "Boss%d/Blade" % i},
            "sliceAsObject": True,
            "sliceObject": {"ref": "Boss%d/Body" % i},
        })
    fight = {
        "type": "BossFight",
        "bossFightCamCoords": {"ref": "FightSpots/CamCoords"},
        "fightStartPos": {"ref": "FightSpots/FightStart"},
        "fightDonePos": {"ref": "FightSpots/FightDone"},
        "sliceStartPos": {"ref": "FightSpots/SliceStart"},
        "sliceDonePos": {"ref": "FightSpots/SliceDone"},
        "bosses": bosses,
        "rightPositions": [{"ref": "FightSpots/Right%d" % i} for i in range(len(RIGHT_SPOTS))],
        "leftPositions": [{"ref": "FightSpots/Left%d" % i} for i in range(len(LEFT_SPOTS))],
        "approachTrack": {"ref": "Track"},
    }
    track = {
        "name": "Track",
        "components": [
            {"type": "SplinePath", "points": [[0, 0, 0], [0, 0, ROAD_END / 2], [0, 0, ROAD_END]]},
            {"type": "TrackRoad", "width": 9, "roadMaterial": {"material": "Road"}},
        ],
    }
    return {
        "name": "BossLevel",
        "comment": "Written by scripts/make_boss_level.py.",
        "components": [fight],
        "children": [track, arena(), {"name": "FightSpots", "children": places}]
                    + [boss_entry(i, look) for i, look in enumerate(BOSSES)],
    }


def add_materials(path):
    """Appends the boss colours missing from the material file, in its own layout."""
    with open(path) as f:
        text = f.read()
    known = json.loads(text)
    block = "".join(',\n "%s": {\n  "color": "%s"\n }' % (name, color)
                    for name, color in sorted(MATERIALS.items()) if name not in known)
    if not block:
        return
    end = text.rstrip().rindex("}")
    text = text[:end].rstrip() + block + "\n}\n"
    json.loads(text)
    with open(path, "w") as f:
        f.write(text)
    print("added boss materials to", path)


if __name__ == "__main__":
    out = os.path.join("content", "templates", "BossLevel.json")
    content = level()
    with open(out, "w") as f:
        json.dump(content, f, indent=1)
        f.write("\n")
    print("wrote", out)
    add_materials(os.path.join("content", "materials.json"))
