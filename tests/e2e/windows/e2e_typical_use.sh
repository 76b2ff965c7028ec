echo "e2e: not yet"; exit 1
