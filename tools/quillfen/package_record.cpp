#include "package_record.h"

#include "util/json_writer.h"
#include "util/utf8.h"

namespace sentrel::quillfen {

std::string to_json_line(const PackageRecord& record) {
  json::Writer out;
  out.begin_object()
      .key("record_type")
      .value("package")
      .key("ecosystem")
      .value(record.ecosystem)
      .key("package_name")
      .value(util::decode_lossy(record.package_name))
      .key("normalized_name")
      .value(util::decode_lossy(record.normalized_name))
      .key("version")
      .value(util::decode_lossy(record.version))
      .key("source_file")
      .value(util::decode_lossy(record.source_file))
      .end_object();
  return out.take();
}

}  // namespace sentrel::quillfen
