// Runs the Khronos glTF validator over each file given and prints, per file,
// "file PATH", "errors N", "warnings N" and one "issue SEVERITY CODE POINTER"
// line per reported message. Exit status 1 when a file cannot be read.
//   node validate_glb.js VALIDATOR_FOLDER FILE...
// VALIDATOR_FOLDER holds node_modules/gltf-validator (scripts/setup installs it).
const fs = require("fs");
const path = require("path");

async function main() {
  const [folder, ...files] = process.argv.slice(2);
  const validator = require(path.join(folder, "node_modules", "gltf-validator"));
  for (const file of files) {
    const bytes = new Uint8Array(fs.readFileSync(file));
    const report = await validator.validateBytes(bytes, { maxIssues: 100 });
    console.log("file " + file);
    console.log("errors " + report.issues.numErrors);
    console.log("warnings " + report.issues.numWarnings);
    const names = ["error", "warning", "info", "hint"];
    for (const m of report.issues.messages)
      console.log("issue " + names[m.severity] + " " + m.code + " " + (m.pointer || "") + " " + m.message);
  }
}

main().catch((e) => {
  console.error(String(e));
  process.exit(1);
});
