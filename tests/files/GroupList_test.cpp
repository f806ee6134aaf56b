/*
 * Checks how GroupList and GroupEntry behave for a caller: default names, what adding and removing
 * do to derived data, bad indices, name lookup and the byte limit on names. Names() flattens a
 * list through GetCount and GetGroupName, so order and content compare in one expectation. Each
 * test builds its own lists and shares no state with the others.
 */
#include "files/GroupList.h"

#include <gtest/gtest.h>

namespace {

std::vector<std::string> Names(const GroupList& list) {
  std::vector<std::string> names;
  for (int i = 0; i < list.GetCount(); ++i) names.push_back(list.GetGroupName(i));
  return names;
}

TEST(GroupList, DefaultNamesFollowLanguage) {
  GroupList english;
  english.Language = mirvex::Language::English;
  // Language is left alone here, so the test also fixes Japanese as the default.
  GroupList japanese;
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(english.AddGroup());
    ASSERT_TRUE(japanese.AddGroup());
  }
  EXPECT_EQ(Names(english), (std::vector<std::string>{"Graph", "Graph2", "Graph3"}));
  EXPECT_EQ(Names(japanese), (std::vector<std::string>{"グラフ", "グラフ2", "グラフ3"}));
  EXPECT_TRUE(english.Entries[2].DrawFlg);
  english.RemoveGroup(0);
  // Two groups remain, so the new one gets number 3 and repeats Graph3: a name does not identify a
  // group.
  english.AddGroup();  // numbered by the count, not by a free number
  EXPECT_EQ(Names(english), (std::vector<std::string>{"Graph2", "Graph3", "Graph3"}));
}

TEST(GroupList, AddAndRemoveResetDerivedData) {
  GroupList list;
  list.AppendGroup(false, "a");
  list.AppendGroup(true, "b");
  list.Entries[0].Members = {0, 2};
  list.Entries[0].LegendIndex = 1;
  list.Entries[1].Members = {1};
  list.Entries[1].LegendIndex = 2;
  list.AppendGroup(true, "c");
  // Appending clears Members and LegendIndex of the existing entries too, while DrawFlg survives.
  for (const GroupEntry& e : list.Entries) {
    EXPECT_TRUE(e.Members.empty());
    EXPECT_EQ(e.LegendIndex, 0);
  }
  EXPECT_FALSE(list.Entries[0].DrawFlg);
  list.Entries[2].Members = {4};
  list.RemoveGroup(1);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"a", "c"}));
  EXPECT_FALSE(list.Entries[0].DrawFlg);
  EXPECT_TRUE(list.Entries[1].Members.empty());
}

TEST(GroupList, InvalidIndicesAreIgnored) {
  GroupList list;
  list.AppendGroup(true, "a");
  list.Entries[0].Members = {3};
  for (int bad : {-1, 1, 100}) {
    list.RemoveGroup(bad);
    EXPECT_EQ(list.GetGroupName(bad), "");
  }
  EXPECT_EQ(list.GetCount(), 1);
  EXPECT_EQ(list.Entries[0].Members, std::vector<int>{3});  // untouched
}

TEST(GroupList, FindByNameIsExactWithFirstAsFallback) {
  GroupList list;
  list.AppendGroup(true, "alpha");
  list.AppendGroup(true, "beta");
  list.AppendGroup(true, "beta");
  EXPECT_EQ(list.FindGroupByName("beta"), 1);
  // A miss returns 0, the same as a hit on the first group, so the result alone cannot tell them
  // apart.
  EXPECT_EQ(list.FindGroupByName("Beta"), 0);
  EXPECT_EQ(list.FindGroupByName("bet"), 0);
  EXPECT_EQ(list.FindGroupByName("missing"), 0);
  EXPECT_EQ(GroupList().FindGroupByName("x"), 0);
}

TEST(GroupList, AllMembersGroupByGroup) {
  GroupList list;
  list.AppendGroup(true, "a");
  list.AppendGroup(true, "b");
  list.AppendGroup(true, "c");
  list.Entries[0].Members = {2, 0};
  list.Entries[2].Members = {1, 3};
  // Filled beforehand to show that GetAllMembers replaces the content instead of appending to it.
  std::vector<int> out = {9, 9};
  list.GetAllMembers(out);
  EXPECT_EQ(out, (std::vector<int>{2, 0, 1, 3}));
  list.SetAllDrawFlg(false);
  for (const GroupEntry& e : list.Entries) EXPECT_FALSE(e.DrawFlg);
  list.Clear();
  list.GetAllMembers(out);
  EXPECT_TRUE(out.empty());
}

TEST(GroupEntry, LongNamesAreCutAtACharacterBoundary) {
  GroupEntry e;
  e.SetName(std::string(300, 'a'));
  EXPECT_EQ(e.Name.size(), 255u);
  std::string kana;
  for (int i = 0; i < 100; ++i) kana += "グ";  // 3 bytes each
  e.SetName("ab" + kana);
  EXPECT_EQ(e.Name.size(), 254u);  // 2 + 84 * 3; the 85th character would pass 255
  EXPECT_EQ(e.Name.substr(0, 5), "abグ");
  // AppendGroup applies the same 255-byte cut as SetName.
  GroupList list;
  list.AppendGroup(true, std::string(400, 'x'));
  EXPECT_EQ(list.GetGroupName(0).size(), 255u);
}

}  // namespace
