// Fixture of the naming check: each name below breaks one rule of .clang-tidy (see
// check-names-test.sh, which expects exactly these lines).
class bad_Name {
 public:
  int _count = 0;
  void doWork() {}

 private:
  int hidden = 0;
};

void Take(int Value) { (void)Value; }
