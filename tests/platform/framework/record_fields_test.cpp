// Single fields set by their declarations, as key values and linking fields
// are: a text is cut to the field's bytes of whole characters.

#include "platform/framework/record_fields.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

namespace qvn::framework {
namespace {

using storage::FieldDef;
using storage::FieldKind;

struct Record {
  FixedString<50> wide;
  FixedString<4> name;
  CString<5> note;
};

const FieldDef kWide{"R:WIDE", FieldKind::String, 50, offsetof(Record, wide)};
const FieldDef kName{"R:NAME", FieldKind::String, 4, offsetof(Record, name)};
const FieldDef kNote{"R:NOTE", FieldKind::CString, 5, offsetof(Record, note)};

TEST(RecordFields, TextIsCutToWholeCharacters) {
  Record r;
  set_field_text(kName, &r, "abcü");
  EXPECT_EQ(r.name.raw(), "abc ");
  set_field_text(kNote, &r, "abcü");
  EXPECT_EQ(r.note.view(), "abc");
  set_field_text(kNote, &r, "abü");
  EXPECT_EQ(r.note.view(), "abü");
  // A linking field copied into a narrower one.
  r.wide = "xyzü and more";
  copy_field(kWide, &r, kName, &r);
  EXPECT_EQ(r.name.raw(), "xyz ");
}

}  // namespace
}  // namespace qvn::framework
