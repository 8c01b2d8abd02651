# The build that the README's run command makes, sourced by scripts/run.sh and scripts/test.sh
# so that the test command compiles exactly what a user starts: the same folder, options and
# targets. Only what running needs: the program (with the lists and the help page copied beside
# it), the registration tool and the tag library, each library compiled as one large unit.
run_build_dir="$root/build"
run_build_options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUENZA_UNITY_BUILD=ON)
run_build_targets=(QuenzaRen quenza-regsvr OrvaneMP3)
