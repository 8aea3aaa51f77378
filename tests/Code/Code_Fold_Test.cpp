// The checks: locals, constant instances (kind 8), folding, constant case
// labels, and constant units.
#include "Code/Code_Fold.h"

#include <gtest/gtest.h>

#include <string>

#include "Code_TestWorld.h"
#include "Code_TreePrinter.h"

namespace {

class FoldTest : public ::testing::Test {
 protected:
  TestWorld world;

  std::string Compile(const std::string& source, int kind = 1) {
    TestUnit unit;
    unit.kind = kind;
    unit.text = source;
    world.errorFlag = false;
    if (!world.Compile(&unit)) return "error: " + world.errorMessage + "@" + std::to_string(world.errorPosition);
    if (unit.kind == 3) {
      TestUnit shown;
      shown.root.kind = NODE_CONSTANT;
      Value_Copy(&shown.root.value, &unit.constant);
      return "constant unit " + Code_TreeText(&shown.root);
    }
    return Code_TreeText(&unit.root);
  }
};

TEST_F(FoldTest, LocalsAndConstantInstances) {
  const struct {
    const char* source;
    const char* tree;
  } cases[] = {
      {"var a; a = 1", "(block (vardecl a) (= (var8 a -7) (const 1)))"},
      {"a = 1; var a; a = 2", "(block (= (var8 a -6) (const 1)) (vardecl a) (= (var8 a -7) (const 2)))"},
      {"var a; a[0] = 1", "(block (vardecl a) (= (var a (const -7) (const 0)) (const 1)))"},
      {"var a; b.a = 1", "(block (vardecl a) (= (var a (var8 b -6)) (const 1)))"},
      {"if c { var a } a = 1", "(block (if (var8 c -6) (block (vardecl a))) (= (var8 a -7) (const 1)))"},
      {"global.x = 1; self.x = 2; other.x = 3; obj_child.x = 4",
       "(block (= (var8 x -5) (const 1)) (= (var8 x -1) (const 2)) (= (var8 x -2) (const 3)) "
       "(= (var8 x 2) (const 4)))"},
      // Constant instances round half to even, after folding.
      {"(2.5).x = 0; (3.5).x = 0; (1 + 2).x = 0; (-2.5).x = 0",
       "(block (= (var8 x 2) (const 0)) (= (var8 x 4) (const 0)) (= (var8 x 3) (const 0)) "
       "(= (var8 x -2) (const 0)))"},
      // The whole 32-bit target is kept.
      {"(40000).x = 1; (140000).x = 1",
       "(block (= (var8 x 40000) (const 1)) (= (var8 x 140000) (const 1)))"},
      {"'s'.x = 1", "error: Left hand side must be a real value.@1"},
  };
  for (const auto& c : cases) EXPECT_EQ(Compile(c.source), c.tree) << c.source;
}

TEST_F(FoldTest, FoldingThroughTheValueOperators) {
  const struct {
    const char* source;
    const char* tree;
  } cases[] = {
      {"x = 2 + 3 * 4", "(block (= (var8 x -6) (const 14)))"},
      {"x = 'ab' + 'cd'", "(block (= (var8 x -6) (const \"abcd\")))"},
      {"x = 3 * 'ab'", "(block (= (var8 x -6) (const \"ababab\")))"},
      // A repeat past a megabyte is made when the code runs, with its count
      // rounded as the fold rounds it (4 GB asked of a compile ended it).
      {"x = 1000000000.5 * 'abcd'", "(block (= (var8 x -6) (* (const 1e+09) (const \"abcd\"))))"},
      {"x = -(2 - 5)", "(block (= (var8 x -6) (const 3)))"},
      {"x = !0.5 + ~0", "(block (= (var8 x -6) (const -1)))"},
      {"x = 1 < 2 && 'a' = 'a'", "(block (= (var8 x -6) (const 1)))"},
      {"x = 7 div 2 + 7 mod 2.5", "(block (= (var8 x -6) (const 5)))"},
      // Only constant operands fold.
      {"x = y + 1 * 2", "(block (= (var8 x -6) (+ (var8 y -6) (const 2))))"},
      // Case labels that fold are marked.
      {"switch x { case 1 + 1: y = 1; case z: y = 2 }",
       "(block (switch (var8 x -6) (case-const (const 2)) (= (var8 y -6) (const 1)) (case (var8 z -6)) "
       "(= (var8 y -6) (const 2))))"},
      // Errors at compile time, at the right operand (the operand for unary).
      {"x = 1 / 0", "error: Division by 0.@8"},
      {"x = 5 div 0.5", "error: Division by 0.@10"},
      {"x = 5 mod 0", "error: Modulo by 0.@10"},
      {"x = 1 + 'a'", "error: Wrong type of arguments to +.@9"},  // a string is placed after its quote
      {"x = -'a'", "error: Wrong type of arguments to unary operator.@6"},
      {"x = 1 = 'a'", "error: Cannot compare arguments.@9"},
  };
  for (const auto& c : cases) EXPECT_EQ(Compile(c.source), c.tree) << c.source;
}

TEST_F(FoldTest, ExpressionsThatFoldBecomeConstantUnits) {
  EXPECT_EQ(Compile("2 * 3", 2), "constant unit (const 6)");
  EXPECT_EQ(Compile("", 2), "constant unit (const 0)");
  EXPECT_EQ(Compile("'a' + 'b'", 2), "constant unit (const \"ab\")");
  EXPECT_EQ(Compile("x * 3", 2), "(* (var8 x -6) (const 3))");
}

TEST_F(FoldTest, LocalsTableGrowsPastTenThousandDeclarations) {
  std::string source = "var";
  for (int i = 0; i < 12000; ++i) source += " v" + std::to_string(i);
  source += "; v11999 = 1; v0 = 2";
  std::string tree = Compile(source);
  EXPECT_EQ(Code_Phase4_LocalCount(), 12000);
  EXPECT_NE(tree.find("(= (var8 v11999 -7) (const 1)) (= (var8 v0 -7) (const 2))"), std::string::npos);
}

}  // namespace
