// The 3-D model export of a height field of 2 million triangles (1001 x 1001
// points, one colour, no lines or glyphs): the whole export (parts built from
// the graph, then the glTF binary file) and the file write alone. Reference in
// the same run: python's struct and json writing the same float positions and
// 32-bit indices into a GLB of one mesh, timed around the write only.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "BenchUtil.h"
#include "HeightField.h"
#include "core/CGraphDrawCore.h"
#include "files/GlbModelWriter.h"
#include "files/ModelMeshBuilder.h"

namespace {

// The field has 1000 x 1000 cells of two triangles, so 2,000,000 in all. That number is repeated
// in the check on summary.Triangles in main, and the script's own s = 1000 has to agree with it,
// so a change of size touches all three places.
constexpr int kSide = 1000;

// The script takes the output path as its argument and prints only the elapsed seconds, which
// ReferenceSeconds parses. Its clock starts after the arrays exist. The 28 in the total length is
// the 12-byte GLB header plus two chunk headers of 8 bytes. The JSON is padded with spaces to a
// multiple of four, e.g. 1001 bytes get -1001 % 4 = 3 more; the binary part holds only 4-byte
// values and needs no padding.
const char* kReference =
    "import sys, time, json, struct, numpy as np\n"
    "s = 1000; n = s + 1\n"
    "j, i = np.mgrid[0:n, 0:n]\n"
    "x = i.ravel() / s; y = j.ravel() / s\n"
    "pts = np.column_stack([x, y, 0.1 * np.sin(7.0 * x) * np.cos(5.0 * y)]).astype(np.float32)\n"
    "jj, ii = np.mgrid[0:s, 0:s]\n"
    "a = (jj * n + ii).ravel(); b = a + 1; c = a + n + 1; d = a + n\n"
    "tri = np.empty((2 * s * s, 3), dtype=np.uint32)\n"
    "tri[0::2] = np.column_stack([a, b, c]); tri[1::2] = np.column_stack([a, c, d])\n"
    "t = time.perf_counter()\n"
    "ib = tri.tobytes(); pb = pts.tobytes()\n"
    "doc = {'asset': {'version': '2.0'}, 'scene': 0, 'scenes': [{'nodes': [0]}], 'nodes': [{'mesh': 0}],\n"
    "  'meshes': [{'primitives': [{'attributes': {'POSITION': 1}, 'indices': 0, 'material': 0, 'mode': 4}]}],\n"
    "  'materials': [{'pbrMetallicRoughness': {'baseColorFactor': [0.8, 0, 0, 1]}, 'doubleSided': True}],\n"
    "  'accessors': [{'bufferView': 0, 'componentType': 5125, 'count': tri.size, 'type': 'SCALAR'},\n"
    "    {'bufferView': 1, 'componentType': 5126, 'count': len(pts), 'type': 'VEC3',\n"
    "     'min': [float(v) for v in pts.min(axis=0)], 'max': [float(v) for v in pts.max(axis=0)]}],\n"
    "  'bufferViews': [{'buffer': 0, 'byteOffset': 0, 'byteLength': len(ib), 'target': 34963},\n"
    "    {'buffer': 0, 'byteOffset': len(ib), 'byteLength': len(pb), 'target': 34962}],\n"
    "  'buffers': [{'byteLength': len(ib) + len(pb)}]}\n"
    "js = json.dumps(doc, indent=4).encode()\n"
    "js += b' ' * (-len(js) % 4)\n"
    "binary = ib + pb\n"
    "with open(sys.argv[1], 'wb') as f:\n"
    "    f.write(struct.pack('<III', 0x46546C67, 2, 28 + len(js) + len(binary)))\n"
    "    f.write(struct.pack('<II', len(js), 0x4E4F534A)); f.write(js)\n"
    "    f.write(struct.pack('<II', len(binary), 0x004E4942)); f.write(binary)\n"
    "print(time.perf_counter() - t)\n";

// Writes the script to the work directory, runs it to completion and reads the seconds back from
// its redirected output. Any step that fails gives -1.0: no numpy, a file that cannot be opened, a
// non-zero exit or output that is no number. The caller therefore has to test the sign before
// dividing by the result.
double ReferenceSeconds(const std::string& path) {
  if (std::system("/usr/bin/python3 -c 'import numpy' >/dev/null 2>&1") != 0) return -1.0;
  const std::string script = bench::WorkDir() + "/model_export_reference.py";
  const std::string out = bench::WorkDir() + "/model_export_reference.txt";
  std::FILE* f = std::fopen(script.c_str(), "w");
  if (!f) return -1.0;
  std::fputs(kReference, f);
  std::fclose(f);
  // The single quotes keep a path with spaces together as one shell word.
  if (std::system(("/usr/bin/python3 '" + script + "' '" + path + "' > '" + out + "'").c_str()) != 0) return -1.0;
  double seconds = -1.0;
  if ((f = std::fopen(out.c_str(), "r"))) {
    if (std::fscanf(f, "%lf", &seconds) != 1) seconds = -1.0;
    std::fclose(f);
  }
  return seconds;
}

}  // namespace

int main() {
  CGraphDrawCore core;
  if (!core.AddData()) return 1;
  CShapeData& data = core.GetDataAt(0)->Data;
  bench::AddHeightField(data.Model, kSide);
  data.Model.Update(false, nullptr);
  data.SetDataKind(kKindMesh);
  core.RebuildGroupMembers();
  // The box is read after the field is in the model, because the axis scales are derived from it
  // before the ranges are set up.
  const std::array<double, 6> box = data.GetBoundingBox();
  core.ResetAxisScales(box.data());
  core.SetupAxisRanges();
  const std::string path = bench::WorkDir() + "/model_export.glb";
  ModelExportSettings settings;  // axes off: the mesh alone

  bench::Timer timer;
  ModelPartSummary summary;
  std::vector<std::string> messages;
  // The triangle count is part of the success test, so an export that dropped or doubled triangles
  // ends the run instead of reporting a misleading time.
  if (!core.SaveGlbFile(path, settings.ToList(), &messages, &summary) || summary.Triangles != 2000000u) {
    std::fprintf(stderr, "model export failed\n");
    return 1;
  }
  const double whole = timer.Seconds();
  bench::Report("glb_export_seconds", whole, "s");

  // The write alone, from parts built beforehand.
  ModelExportScene scene;
  // The scene keeps the addresses of the data set, the groups and the legends, which belong to
  // core; core has to outlive it.
  scene.DataSets.push_back(&data);
  scene.Groups = &core.Groups;
  scene.Legends = &core.Legends.Legends;
  scene.State = core.GetDrawState();
  std::vector<ModelMeshPart> parts;
  bench::Timer buildTimer;
  if (!ModelMeshBuilder(settings, scene, parts)) return 1;
  bench::Report("glb_build_seconds", buildTimer.Seconds(), "s");
  // A fresh timer, started once the parts are complete, keeps the building out of the write time.
  // The file goes to the same path as the whole export.
  bench::Timer writeTimer;
  if (!WriteGlbFile(path, parts, nullptr)) return 1;
  const double write = writeTimer.Seconds();
  bench::Report("glb_write_seconds", write, "s");

  const std::string reference = bench::WorkDir() + "/model_export_ref.glb";
  const double ref = ReferenceSeconds(reference);
  if (ref <= 0.0) {
    std::printf("glb_reference: skipped (python3-numpy is not installed)\n");
  } else {
    bench::Report("glb_reference_write_seconds", ref, "s");
    // The whole export includes building the parts, while the reference starts from finished
    // arrays; the write ratio below is the closer comparison. Both divisions are reached only with
    // a positive ref.
    bench::Report("glb_export_time_ratio_to_reference", whole / ref, "x");
    bench::Report("glb_write_time_ratio_to_reference", write / ref, "x");
  }
  // When the reference was skipped its file may not exist; remove then just returns an error,
  // which is ignored here.
  std::remove(path.c_str());
  std::remove(reference.c_str());
  return 0;
}
