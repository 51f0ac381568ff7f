#include <cstdio>

int main(int argc, char** argv) {
    std::fprintf(stderr, "青嵐-數位資產地址巡檢器：這一版還沒有可用的模式。\n");
    return 1;
}
