#!/usr/bin/python3
"""Checks what the program writes for a new graph against the values the
file formats state for it.

usage: new_values.py settings FILE   the settings text of a new graph
       new_values.py ini FILE        the system settings of a new document

FILE is read with configparser (the block lines "#GraphData" and so on are
comments to it). Every listed section that FILE holds must carry each listed
key with the listed value: numbers compare as numbers, texts exactly. The
required sections must be present. Prints one line per mismatch and exits 1
when there is any.
"""
import configparser
import sys

FACE = "ＭＳ Ｐゴシック"

# The values of a new graph as the format states them: the constructors'
# values, with the three a data set changes at its construction (surfaces
# in contour colours, unlit, no name label). Colours a data set takes from
# its place in the graph, ranges taken from the data, texts naming the
# loaded file and the camera's turn (a new graph takes the first preset
# view) are not listed.
NEW = {
    "GraphDraw": {"DrawFlg": "1"},
    "GraphContour": {
        "SurfaceType": "2", "SurfaceShadeType": "0", "SurfaceNormalShadeType": "0",
        "SurfaceTranslucentFlg": "0", "SurfaceTranslucentAlpha": "0.5",
        "ContourLineType": "0", "ContourLineColor": "0 0 0", "ContourLineWidth": "1",
        "WireFrameType": "0", "WireFrameColor": "0 0 0", "WireFrameWidth": "1",
        "FeatureLineType": "0", "FeatureLineColor": "0 0 0", "FeatureLineWidth": "1",
        "FeatureLineAngle": "30",
        "OutSideLineType": "0", "OutSideLineColor": "0 0 0", "OutSideLineWidth": "1",
    },
    "GraphPoint": {
        "PointType": "0", "PointSize": "3", "BubbleSizeMin": "100", "BubbleSizeMax": "300",
        "BubbleRadiusType": "0", "BubbleSubdivNumber": "12", "BubbleTranslucentFlg": "0",
        "BubbleTranslucentAlpha": "0.5",
    },
    "GraphVector": {
        "VectorType": "2", "ArrowSize": "25", "ArrowAngle": "60", "ArrowSizeLinkedWithLengthFlg": "0",
        "ArrowSizeLinkedSizeMin": "25", "ArrowSizeLinkedSizeMax": "100", "SizeMin": "50", "SizeMax": "100",
        "SizeScaleRate": "1", "Width": "2", "VectorSizeType": "0", "DrawPositionType": "0",
    },
    "GraphEllipse": {
        "EllipseType": "2", "EllipseSize": "100", "MajorAxisSubdivisions": "20", "MinorAxisSubdivisions": "10",
    },
    "GraphLine": {
        "LineType": "0", "LineWidth": "2", "LineColor": "0 0 0", "LineDirectionType": "2", "BarSize": "1 1 1",
        "BarColor": "1 0 1", "BarFrameColor": "0 0 0", "BarFrameFlg": "1", "BarDirectionType": "2",
        "BarFrameWidth": "1",
    },
    "GraphSimpleDraw": {"NumberOfPointLimit": "100000", "PointSize": "5"},
    "GraphMemo": {"DrawFlg": "0", "Offset": "0 0"},
    "ContourDraw": {
        "DrawFlg": "1", "ReverseFlg": "0", "ContourType": "0", "ScaleDataType": "3", "FrequencyGraphType": "0",
        "AutoScaleFlg": "0", "ScaleOverCutFlg": "0", "DrawPosition": "200 0", "Height": "350", "Width": "20",
        "Size": "100", "FrequencyGraphSize": "30", "Label": "", "AutoLabelFlg": "0", "SelectValueIndex": "0",
        "ColorCount": "20", "ContourBarValueMax": "20", "ContourToleranceMin": "0", "ContourToleranceMax": "0",
        "FrameColor": "0 0 0", "FrequencyGraphColor": "0.5 0.5 0.5", "ValueFontSize": "12",
        "ValueFontPrintValueFiguret": "3", "ValueFontPrintValueType": "0", "LabelFontSize": "12",
    },
    "ShapeData": {"DrawPosition": "0 0", "DrawScale": "100"},
    "Window": {"BackColor": "1 1 1"},
    "AxisDraw": {
        "DrawFlg": "1", "PositionType": "0", "LabelX": "X", "LabelY": "Y", "LabelZ": "Z", "Size": "100",
        "FontName": FACE, "FontSize": "12", "DrawPosition": "-150 -150", "ColorX": "1 0 0", "ColorY": "0 1 0",
        "ColorZ": "0 0 1",
    },
    "TitleDraw": {
        "DrawFlg": "1", "DrawPosition": "0 -100", "TitleColor": "0 0 0", "Title": "", "FontName": FACE,
        "FontSize": "12",
    },
    "BackImageDraw": {"DrawFlg": "1", "FileName": ""},
    "SelectMarker": {
        "MarkerColor": "1 0 0", "MarkerSize": "100", "MarkerShadeFlg": "1", "MarkerType": "2",
        "LabelNumberDrawFlg": "1", "LabelCoordinateDrawFlg": "1", "LabelCoordinatePrintValueType": "0",
        "LabelCoordinatePrintValueFiguret": "3", "LabelDataDrawFlg": "1", "LabelDataNameDrawFlg": "1",
        "LabelDataPrintValueType": "0", "LabelDataPrintValueFiguret": "3", "LabelLineColor": "0 0 0",
        "LabelLineWidth": "1", "LabelEdgeColor": "0 0 0", "LabelEdgeWidth": "1", "LabelBackColor": "1 1 1",
        "MarkerFontName": FACE, "MarkerFontSize": "12", "MarkerFontColor": "0 0 0",
    },
}
for axis in "XYZ":
    NEW["Scale" + axis] = {
        "ScaleInputTypeStep": "1", "ScaleCountStep": "5", "ScaleCountSubStep": "2", "Size": "100", "Label": "",
        "Unit": "", "ScaleColor": "0.5 0.5 0.5", "ScaleSubColor": "0.7 0.7 0.7", "ValueFontPrintValueFiguret": "3",
        "ValueFontPrintValueType": "0", "ReverseFlg": "0", "LogScaleFlg": "0", "DrawSubScaleFlg": "0",
        "AutoScaleFlg": "0", "DrawValueFlg": "1",
    }
for plane in ("XY", "XZ", "YZ"):
    NEW["ScalePlaneDraw" + plane] = {
        "PlaneType": "0", "PlaneScaleDrawFlg": "1", "Plane2DScaleType": "0", "PlaneColor": "0.85 0.85 0.85",
        "ImageFileName": "", "ImageSpecifyPositionFlg": "0", "ImagePosition0": "0 0", "ImagePosition1": "0 0",
    }

# Sections a settings text of a whole graph with data sets of kinds 1, 3 and
# 8 and one legend holds.
REQUIRED_SETTINGS = list(NEW)

# The system settings a document writes when its INI file held nothing.
INI = {
    "System": {
        "ReadAfterScaleResetFlg": "1", "ReadCsvSettingDataFlg": "1", "ReReadFileUpdateFlg": "0",
        "WindowSizeChangeFlg": "1", "WindowSizeFitFlg": "0", "DeleteAfterScaleResetFlg": "1", "RunMultiAppFlg": "1",
    },
    "Animation": {"Type": "3", "TimeStep": "5"},
    "CopyClipboard": {"ImageTransparentFlg": "0"},
    "DrawSelect": {"LineColor": "0.5 0.5 1"},
    "DrawData": {"MouseRotateType": "0", "KeySettingRotateDelta": "2"},
    "Select1": dict(NEW["SelectMarker"]),
    "Select2": {"LineColor": "0.5 0.5 1"},
}
REQUIRED_INI = list(INI)


def numbers(text):
    try:
        return [float(t) for t in text.replace(",", " ").split()]
    except ValueError:
        return None


def same(found, expected):
    """Numbers compare as numbers, texts exactly."""
    want = numbers(expected)
    if not want:
        return found == expected
    got = numbers(found)
    return got is not None and len(got) == len(want) and all(abs(g - w) <= 1e-6 for g, w in zip(got, want))


def main():
    parser = configparser.ConfigParser(interpolation=None, strict=False, comment_prefixes=("#",),
                                       empty_lines_in_values=False)
    parser.optionxform = str
    table, required = (INI, REQUIRED_INI) if sys.argv[1] == "ini" else (NEW, REQUIRED_SETTINGS)
    with open(sys.argv[2], encoding="utf-8", newline="") as f:
        parser.read_string(f.read().replace("\r\n", "\n"))
    wrong = []
    for section in required:
        if not parser.has_section(section):
            wrong.append("missing section [%s]" % section)
    for section, keys in table.items():
        if not parser.has_section(section):
            continue
        for key, expected in keys.items():
            if not parser.has_option(section, key):
                wrong.append("[%s] %s missing" % (section, key))
                continue
            found = parser.get(section, key)
            if not same(found, expected):
                wrong.append("[%s] %s=%s, new value %s" % (section, key, found, expected))
    for line in wrong:
        print(line)
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())
