#include "sites/remote_order.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sites/site_info.h"

namespace ferrow {
namespace {

CEntryInfo Entry(const wchar_t* name, int32_t type, int64_t size, int64_t date,
                 const wchar_t* typeText) {
  CEntryInfo entry(name, type);
  entry.SetSize(size);
  entry.SetDate(date);
  entry.SetTypeText(typeText);
  return entry;
}

std::vector<std::wstring> Names(const std::vector<CEntryInfo>& entries) {
  std::vector<std::wstring> names;
  for (const CEntryInfo& entry : entries) names.push_back(entry.GetName());
  return names;
}

TEST(RemoteOrderTest, ParentFirstThenFoldersThenTheColumnInEitherDirection) {
  using Names_ = std::vector<std::wstring>;
  const std::vector<CEntryInfo> listing = {
      Entry(L"b.txt", CEntryInfo::kTypeFile, 300, 30, L"Text"),
      Entry(L"sub", CEntryInfo::kTypeDirectory, 4096, 10, L"Folder"),
      Entry(L"..", CEntryInfo::kTypeDirectory, -1, -1, L"Folder"),
      Entry(L"A.iso", CEntryInfo::kTypeFile, 900, 20, L"Disc image"),
      Entry(L"link", CEntryInfo::kTypeLink, 10, 40, L"Link"),
      Entry(L"a.bin", CEntryInfo::kTypeFile, 300, 10, L"Binary"),
  };
  const auto sorted = [&listing](RemoteColumn column, bool ascending) {
    std::vector<CEntryInfo> entries = listing;
    SortRemoteEntries(entries, column, ascending);
    return Names(entries);
  };
  // Names by character code: capitals first.
  EXPECT_EQ(sorted(RemoteColumn::kName, true),
            (Names_{L"..", L"link", L"sub", L"A.iso", L"a.bin", L"b.txt"}));
  EXPECT_EQ(sorted(RemoteColumn::kName, false),
            (Names_{L"..", L"sub", L"link", L"b.txt", L"a.bin", L"A.iso"}));
  // Equal sizes keep the server's order.
  EXPECT_EQ(sorted(RemoteColumn::kSize, true),
            (Names_{L"..", L"link", L"sub", L"b.txt", L"a.bin", L"A.iso"}));
  EXPECT_EQ(sorted(RemoteColumn::kSize, false),
            (Names_{L"..", L"sub", L"link", L"A.iso", L"b.txt", L"a.bin"}));
  EXPECT_EQ(sorted(RemoteColumn::kDate, false),
            (Names_{L"..", L"link", L"sub", L"b.txt", L"A.iso", L"a.bin"}));
  EXPECT_EQ(sorted(RemoteColumn::kType, true),
            (Names_{L"..", L"sub", L"link", L"a.bin", L"A.iso", L"b.txt"}));
}

TEST(SiteInfoTest, TheUrlIsMadeFromTheFields) {
  CSiteInfo site(L"Mirror");
  site.m_server = L"ftp.example.org";
  EXPECT_EQ(site.GetUrl(), L"ftp://ftp.example.org/");
  site.m_port = 2121;
  site.m_user = L"alice";
  EXPECT_EQ(site.GetUrl(), L"ftp://alice@ftp.example.org:2121/");
  site.m_password = L"secret";
  EXPECT_EQ(site.GetUrl(), L"ftp://alice:secret@ftp.example.org:2121/");
  site.m_protocol = 3;  // HTTP: its own default port is left out
  site.m_port = 80;
  site.m_user.clear();
  site.m_password.clear();
  EXPECT_EQ(site.GetUrl(), L"http://ftp.example.org/");
}

}  // namespace
}  // namespace ferrow
