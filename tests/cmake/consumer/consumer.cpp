#include "money/ldstring.h"

int main() {
    return CLDString(1.5).IsZero() ? 1 : 0;
}
